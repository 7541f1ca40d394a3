#pragma once

#include "core/Color.h"
#include "core/SmartPtr.h"

class Mesh;
class TextureTriangleSet;

// How a flat grid is laid out: columns x rows cells over [-halfWidth, halfWidth] x
// [-halfHeight, halfHeight] at one depth, row 0 at the top (+halfHeight), texture layers
// (one unless asked) whose coordinates all run 0..textureScale over the grid.
struct GridDesc {
    enum Colors {
        ONE_COLOR,       // one colour for every corner (colour index 0): a tint
        COLOR_PER_VERTEX // colour index = vertex index
    };

    int columns = 1;
    int rows = 1;
    float halfWidth = 0.5f;
    float halfHeight = 0.5f;
    float depth = 0.0f;
    float textureScale = 1.0f;
    Colors colors = ONE_COLOR;
    // The starting value of every colour.
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    // Normals per vertex (normal index = vertex index), all (0, 0, -1) until generated.
    bool normals = false;
    // Texture layers, each with the same coordinates and triangles.
    int textureSets = 1;
};

// The grid the screen overlays and the funnel tile are made of: vertex (row i, column j) has
// index (columns + 1) x i + j, position (-halfWidth + 2 halfWidth j / columns,
// halfHeight - 2 halfHeight i / rows, depth) and texture coordinate (j / columns,
// i / rows) x textureScale; cell c = columns x i + j is the triangles 2c = (k, k + 1,
// k + columns + 2) and 2c + 1 = (k + columns + 2, k + columns + 1, k) with k its top-left
// vertex, material 0 (the default: unlit, two-sided, no texture names), the texture
// triangles alike. Nothing is added with marks, so every index counts from 0.
class GridMesh {
public:
    static SmartPtr<Mesh> build(const GridDesc& desc);
    // The triangles alone, of a mesh laid out as such a grid (they exist already): colour
    // indices per vertex or all 0, normal indices from the vertices when asked, material 0;
    // and the texture triangles alike when a set is given.
    static void writeTriangles(Mesh& mesh, int columns, int rows, bool colorPerVertex, bool normals,
                               TextureTriangleSet* uvTriangles);
    // The texture triangles alone, of such a grid (they exist already): the triangles' corners.
    static void writeTextureTriangles(TextureTriangleSet& uvTriangles, int columns, int rows);

    static int vertexIndex(const GridDesc& desc, int row, int column) { return (desc.columns + 1) * row + column; }
    static int vertexCount(const GridDesc& desc) { return (desc.columns + 1) * (desc.rows + 1); }
    static int triangleCount(const GridDesc& desc) { return 2 * desc.columns * desc.rows; }
    static float x(const GridDesc& desc, int column);
    static float y(const GridDesc& desc, int row);
};
