/*
 * Builds a flat grid of columns x rows cells at a fixed depth, centred on the origin. x runs left
 * to right and y runs top to bottom. Texture coordinates are j / columns and i / rows times
 * textureScale. Each cell is split into two triangles. Colours are either one shared entry or one
 * per vertex, and every texture layer reuses the first layer's triangle indices.
 */
#include "effects/common/GridMesh.h"

#include "scene/mesh/Mesh.h"

float GridMesh::x(const GridDesc& desc, int column)
{
    // Column 0 sits at -halfWidth and the last column at +halfWidth. With halfWidth 2 and columns
    // 4 this gives -2, -1, 0, 1, 2.
    return -desc.halfWidth + 2.0f * desc.halfWidth * float(column) / float(desc.columns);
}

float GridMesh::y(const GridDesc& desc, int row)
{
    // y falls from +halfHeight at row 0 to -halfHeight at the last row.
    return desc.halfHeight - 2.0f * desc.halfHeight * float(row) / float(desc.rows);
}

SmartPtr<Mesh> GridMesh::build(const GridDesc& desc)
{
    SmartPtr<Mesh> mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->setTextureSetCount(desc.textureSets);
    const int vertices = vertexCount(desc);
    const int triangles = triangleCount(desc);
    const bool perVertex = desc.colors == GridDesc::COLOR_PER_VERTEX;
    mesh->addTriangles(triangles, false);
    mesh->addVertices(vertices, false);
    // Without per-vertex colours there is one entry, and every triangle points at colour 0.
    mesh->addColors(perVertex ? vertices : 1, false);
    // Every normal is (0, 0, -1).
    if (desc.normals)
        mesh->addNormals(vertices, false);
    for (int set = 0; set < desc.textureSets; ++set) {
        mesh->getTextureTriangleSet(set)->addTriangles(triangles, false);
        mesh->getTextureVertexSet(set)->addVertices(vertices, false, 2);
    }

    for (int i = 0; i <= desc.rows; ++i) {
        for (int j = 0; j <= desc.columns; ++j) {
            const int k = vertexIndex(desc, i, j);
            mesh->getVertex(k).set(x(desc, j), y(desc, i), desc.depth);
            for (int set = 0; set < desc.textureSets; ++set)
                mesh->getTextureVertexSet(set)->getVertex(k).set(float(j) / float(desc.columns) * desc.textureScale,
                                                                 float(i) / float(desc.rows) * desc.textureScale);
            if (desc.normals)
                mesh->getNormal(k).set(0.0f, 0.0f, -1.0f);
        }
    }
    for (int c = 0; c < mesh->getColorCount(); ++c)
        mesh->getColor(c).set(desc.color);

    writeTriangles(*mesh, desc.columns, desc.rows, perVertex, desc.normals,
                   desc.textureSets > 0 ? mesh->getTextureTriangleSet(0) : nullptr);
    // Further layers take the first one's corners.
    for (int set = 1; set < desc.textureSets; ++set)
        for (int t = 0; t < triangles; ++t) {
            // Layers past the first copy layer 0's indices, triangle by triangle.
            const std::int32_t* c = mesh->getTextureTriangleSet(0)->getTriangle(t).indices;
            mesh->getTextureTriangleSet(set)->getTriangle(t).set(c[0], c[1], c[2]);
        }
    return mesh;
}

namespace {

// Calls f(triangle, a, b, c) for every triangle of a grid of columns x rows cells, in index
// order, with its corners.
template <typename F>
void forEachGridTriangle(int columns, int rows, F f)
{
    const int below = columns + 1;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // k is the top-left corner of cell (i, j) in rows of columns + 1 vertices. c numbers
            // the cells row by row, and each cell owns triangles 2c and 2c + 1.
            const int k = below * i + j;
            const int c = columns * i + j;
            // Both triangles share the diagonal from k to k + below + 1. With one column and one
            // row they are (0, 1, 3) and (3, 2, 0).
            f(2 * c, k, k + 1, k + below + 1);
            f(2 * c + 1, k + below + 1, k + below, k);
        }
    }
}

} // namespace

void GridMesh::writeTriangles(Mesh& mesh, int columns, int rows, bool colorPerVertex, bool normals,
                              TextureTriangleSet* uvTriangles)
{
    forEachGridTriangle(columns, rows, [&](int t, int a, int b, int c) {
        Triangle& triangle = mesh.getTriangle(t).setVertices(a, b, c).setMaterial(0);
        // Per-vertex colours take the vertex indices; otherwise all three corners use the single
        // colour 0.
        if (colorPerVertex)
            triangle.colorsFromVertices();
        else
            triangle.setColors(0, 0, 0);
        if (normals)
            triangle.normalsFromVertices();
    });
    if (uvTriangles)
        writeTextureTriangles(*uvTriangles, columns, rows);
}

void GridMesh::writeTextureTriangles(TextureTriangleSet& uvTriangles, int columns, int rows)
{
    // Texture vertices are numbered like the positions, so the texture triangles take the same
    // corners.
    forEachGridTriangle(columns, rows, [&](int t, int a, int b, int c) { uvTriangles.getTriangle(t).set(a, b, c); });
}
