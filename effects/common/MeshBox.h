#pragma once

#include "core/Vector.h"

class Mesh;

// An axis-aligned textured box appended to a mesh through its mark interface: 8 corners with
// normals along the box's diagonals, 12 triangles (two per face, back faces culled when the
// material is one-sided), and in texture layer 0 four corner coordinates that every face
// shares. The spike star and the cube set are made of these.
//
// Corner c sits at (bit 0 ? +x : -x, bit 1 ? -y : +y, bit 2 ? +z : -z) of the half sizes, so
// corner 0 is the top left of the face towards -z.
class MeshBox {
public:
    enum { CORNERS = 8, TRIANGLES = 12, TEXTURE_VERTICES = 4 };

    // Corner c of a box with these half sizes around the origin.
    static Vector corner(int c, const Vector& half);
    // Corner indices of the 12 triangles, faces -z, +x, +y, -y, +z, -x.
    static const int triangleCorners[TRIANGLES][3];

    // Appends one box (vertices, normals, triangles and layer-0 texture data, each marked) at
    // `position`; triangles use colour 0 and material 0, which the caller has made. The mesh
    // needs one texture layer.
    static void append(Mesh& mesh, const Vector& position, const Vector& half);
    // Moves the corners of the box whose first vertex is `firstVertex` (an absolute index).
    static void place(Mesh& mesh, int firstVertex, const Vector& position, const Vector& half);
};
