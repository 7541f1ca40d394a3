#pragma once

#include "core/Color.h"
#include "core/Vector.h"

#include <cstdint>

class Mesh;

// One textured quad of a single colour, appended to a mesh through its build interface: four
// corners (top left, then clockwise as seen), one colour, the triangles (0, 1, 2) and (2, 3, 0)
// with the material, and the corners' coordinates in texture set 0. The mesh needs one texture
// set; the marks move to the new quad.
struct MeshQuad {
    Vector corners[4];
    float u[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t material = 0;

    void appendTo(Mesh& mesh) const;
};
