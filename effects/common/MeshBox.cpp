/*
 * Builds and moves axis-aligned boxes inside a mesh. append adds one box's vertices, normals,
 * triangles and layer-0 texture data with marks, then fills them from corner and triangleCorners
 * using local indices. place later rewrites only the eight positions of a box already in the mesh,
 * in the same corner order.
 */
#include "effects/common/MeshBox.h"

#include "scene/mesh/Mesh.h"

const int MeshBox::triangleCorners[TRIANGLES][3] = {
    {0, 1, 3}, {3, 2, 0}, // z = -h
    {1, 5, 7}, {7, 3, 1}, // x = +h
    {4, 5, 1}, {1, 0, 4}, // y = +h
    {2, 3, 7}, {7, 6, 2}, // y = -h
    {6, 7, 5}, {5, 4, 6}, // z = +h
    {6, 4, 0}, {0, 2, 6}, // x = -h
};

Vector MeshBox::corner(int c, const Vector& half)
{
    // Example: c = 5 has bits 0 and 2 set and gives (+x, +y, +z); c = 2 gives (-x, -y, -z).
    return Vector((c & 1) ? half.x : -half.x, (c & 2) ? -half.y : half.y, (c & 4) ? half.z : -half.z);
}

void MeshBox::append(Mesh& mesh, const Vector& position, const Vector& half)
{
    mesh.addVertices(CORNERS, true);
    mesh.addNormals(CORNERS, true);
    mesh.addTriangles(TRIANGLES, true);
    TextureVertexSet& uv = *mesh.getTextureVertexSet(0);
    TextureTriangleSet& uvTriangles = *mesh.getTextureTriangleSet(0);
    uv.addVertices(TEXTURE_VERTICES, true, 2);
    uvTriangles.addTriangles(TRIANGLES, true);

    for (int c = 0; c < CORNERS; ++c) {
        const Vector offset = corner(c, half);
        // The normal points from the box centre to the corner, so the three faces meeting at a
        // corner share one normal.
        mesh.getNormal(c) = offset.getNormalized();
        mesh.getVertex(c) = offset + position;
    }
    uv.getVertex(0).set(0.0f, 0.0f);
    uv.getVertex(1).set(1.0f, 0.0f);
    uv.getVertex(2).set(1.0f, 1.0f);
    uv.getVertex(3).set(0.0f, 1.0f);

    for (int t = 0; t < TRIANGLES; ++t) {
        const int* k = triangleCorners[t];
        // The corner indices are local (0 to 7) until addBaseOffsets shifts them onto this box's
        // entries.
        mesh.getTriangle(t).setVertices(k[0], k[1], k[2]).normalsFromVertices().setColors(0, 0, 0).setMaterial(0)
            .addBaseOffsets(mesh);
        // Every face maps the whole picture: its first triangle takes corners (0, 0), (1, 0),
        // (1, 1) of the picture, its second the other half.
        if (t % 2 == 0)
            uvTriangles.getTriangle(t).set(0, 1, 2).addBaseOffset(mesh, 0);
        else
            uvTriangles.getTriangle(t).set(2, 3, 0).addBaseOffset(mesh, 0);
    }
}

void MeshBox::place(Mesh& mesh, int firstVertex, const Vector& position, const Vector& half)
{
    // Normals and texture data keep their earlier values.
    for (int c = 0; c < CORNERS; ++c)
        mesh.vertices[firstVertex + c] = corner(c, half) + position;
}
