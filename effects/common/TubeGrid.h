#pragma once

class Mesh;

// The triangles of a tube made of rings of `sides` vertices (ring i, side j at vertex
// i x sides + j): the quad between side j and j + 1 of ring i and the next ring is triangles
// 2 (i x sides + j), (a, b, c), and 2 (i x sides + j) + 1, (c, d, a), with a and b on ring i and
// c and d on the next one. Normal indices follow the vertex indices, colours 0, material 0,
// and the mesh's bases are added.
class TubeGrid {
public:
    // `segments` quads along the tube; an open tube joins ring i to i + 1 (segments + 1 rings),
    // a closed one ring segments - 1 back to ring 0 (segments rings). The triangles exist.
    static void writeTriangles(Mesh& mesh, int segments, int sides, bool closed);
};
