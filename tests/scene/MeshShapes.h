#pragma once

#include "scene/mesh/Mesh.h"

// Small meshes the scene tests build through the append interface, as effects do.
namespace meshShapes {

// The cube from -1 to +1: corner i has x = bit 0, y = bit 1, z = bit 2 (0 -> -1, 1 -> +1).
// Twelve triangles, two per face, faces in the order -x, +x, -y, +y, -z, +z, each wound so
// that (P1 - P0) x (P2 - P0) points out of the cube. With face normals, normal f is face f's outward normal and every
// corner of its two triangles uses it; with colours, colour i belongs to corner i.
inline void cube(Mesh& mesh, bool faceNormals, bool colors)
{
    static const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    static const float normal[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    mesh.setMaterialCount(1);
    mesh.addVertices(8, true);
    for (int i = 0; i < 8; ++i)
        mesh.getVertex(i).set(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    if (faceNormals) {
        mesh.addNormals(6, true);
        for (int f = 0; f < 6; ++f)
            mesh.getNormal(f).set(normal[f][0], normal[f][1], normal[f][2]);
    }
    if (colors) {
        mesh.addColors(8, true);
        for (int i = 0; i < 8; ++i)
            mesh.getColor(i).set(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1), 1.0f);
    }
    mesh.addTriangles(12, true);
    for (int f = 0; f < 6; ++f) {
        const int* q = faces[f];
        mesh.getTriangle(2 * f).setVertices(q[0], q[1], q[2]).setNormals(f, f, f).colorsFromVertices().setMaterial(0);
        mesh.getTriangle(2 * f + 1).setVertices(q[0], q[2], q[3]).setNormals(f, f, f).colorsFromVertices().setMaterial(0);
        mesh.getTriangle(2 * f).addBaseOffsets(mesh);
        mesh.getTriangle(2 * f + 1).addBaseOffsets(mesh);
    }
}

// A grid of quadsX x quadsY quads over x, y in [x0, x1] x [y0, y1] at depth z, each quad two
// triangles, vertex (i, j) at index j * (quadsX + 1) + i, all of material 0. Shared corners
// weld, so the display needs (quadsX + 1) x (quadsY + 1) device vertices.
inline void grid(Mesh& mesh, int quadsX, int quadsY, float x0, float y0, float x1, float y1, float z)
{
    if (mesh.getMaterialCount() == 0)
        mesh.setMaterialCount(1);
    const int columns = quadsX + 1;
    mesh.addVertices(columns * (quadsY + 1), true);
    for (int j = 0; j <= quadsY; ++j)
        for (int i = 0; i < columns; ++i)
            mesh.getVertex(j * columns + i)
                .set(x0 + (x1 - x0) * float(i) / float(quadsX), y0 + (y1 - y0) * float(j) / float(quadsY), z);
    mesh.addTriangles(quadsX * quadsY * 2, true);
    for (int j = 0; j < quadsY; ++j)
        for (int i = 0; i < quadsX; ++i) {
            const int v = j * columns + i, t = (j * quadsX + i) * 2;
            mesh.getTriangle(t).setVertices(v, v + 1, v + columns + 1).normalsFromVertices().colorsFromVertices()
                .setMaterial(0).addBaseOffsets(mesh);
            mesh.getTriangle(t + 1).setVertices(v, v + columns + 1, v + columns).normalsFromVertices()
                .colorsFromVertices().setMaterial(0).addBaseOffsets(mesh);
        }
}

} // namespace meshShapes
