#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/Vector.h"
#include "scene/mesh/BoundingBox.h"

#include <cstdint>
#include <vector>

class Mesh;

// The shadow volume of a caster as plain geometry: the edges between the triangles that face
// away from the light and those that face it (or have no neighbour) are pushed away from the
// light into quads, in camera space. No caps: the volume is counted by depth-pass stencil
// drawing, front faces up and back faces down.
//
// Neighbour words carry two spare bits (29 and 30) for the edge marks of a build; builds
// alternate between them, and a build clears its bit before use, so no mark of an earlier
// build ever suppresses an edge.
class ShadowVolume {
public:
    // The light of one caster, in the caster's object space: a position, or (directional)
    // the direction towards the light.
    struct Light {
        Vector vector;
        bool directional = false;
        float extrusion = 0.0f;
    };

    enum : std::uint32_t { MARK_BIT_0 = 1u << 29, MARK_BIT_1 = 1u << 30 };

    // No vertices or triangles; centre (0, 0, 0), radius 0, the box inverted (100000 below,
    // -100000 above) so the first vertex sets it.
    static void reset(Mesh& volume);

    // Appends the caster's silhouette quads to `volume`: every silhouette vertex once as
    // itself and once extruded, both taken into camera space by toCamera, and two triangles
    // per edge with material 0. The caster's face normals and neighbours are brought up to
    // date first. Returns the edges emitted. A triangle whose corners lie outside the
    // vertices counts as lit, and a neighbour word naming no valid triangle or edge as no
    // neighbour, so damaged data only ever adds edges, never reads outside the arrays.
    int build(Mesh& caster, const Light& light, const Matrix& toCamera, Mesh& volume);

    // Centre = the middle of the box, radius = from there to the box's maximum.
    static void finish(Mesh& volume);

    // Whether triangle t of the last build was lit (tests).
    bool wasLit(int t) const { return t >= 0 && t < int(lit.size()) && lit[std::size_t(t)] != 0; }
    std::uint32_t currentMark() const { return markToggle == 0 ? MARK_BIT_0 : MARK_BIT_1; }

    // The neighbour a word names when it names a usable one: its triangle in 0..count - 1
    // (65535 means none) and its edge in 0..2.
    static bool neighbourOf(std::int32_t word, int triangleCount, int& triangle, int& edge);

private:
    void emitEdge(Mesh& caster, const Light& light, const Matrix& toCamera, Mesh& volume, int a, int b);
    int copyOf(Mesh& caster, const Light& light, const Matrix& toCamera, Mesh& volume, int v);

    // Per caster vertex: its first copy in the volume, or -1.
    Array<int> remap;
    int markToggle = 0;
    std::vector<std::uint8_t> lit;
    // The volume's box while a build widens it.
    BoundingBox extent;
};
