/*
 * Appends one quad. It adds triangles, vertices, one colour and layer-0 texture data with marks,
 * fills them with local indices 0 to 3, and moves those indices onto the new entries through
 * addBaseOffsets.
 */
#include "effects/common/MeshQuad.h"

#include "scene/mesh/Mesh.h"

void MeshQuad::appendTo(Mesh& mesh) const
{
    mesh.addTriangles(2, true);
    mesh.addVertices(4, true);
    mesh.addColors(1, true);
    TextureTriangleSet* uvTriangles = mesh.getTextureTriangleSet(0);
    TextureVertexSet* uv = mesh.getTextureVertexSet(0);
    uvTriangles->addTriangles(2, true);
    uv->addVertices(4, true, 2);
    for (int k = 0; k < 4; ++k) {
        mesh.getVertex(k) = corners[k];
        uv->getVertex(k).set(u[k], v[k]);
    }
    // Every corner of both triangles names colour 0, so the quad is one flat colour.
    mesh.getTriangle(0).setVertices(0, 1, 2).setColors(0, 0, 0).setMaterial(material).addBaseOffsets(mesh);
    mesh.getTriangle(1).setVertices(2, 3, 0).setColors(0, 0, 0).setMaterial(material).addBaseOffsets(mesh);
    uvTriangles->getTriangle(0).set(0, 1, 2).addBaseOffset(mesh, 0);
    uvTriangles->getTriangle(1).set(2, 3, 0).addBaseOffset(mesh, 0);
    mesh.getColor(0).set(color);
}
