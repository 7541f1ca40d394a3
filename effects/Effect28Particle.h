#pragma once

#include <cstdint>

// Where one particle is pinned on the sheet: its quad and its place in it (u along K1-K2 and
// K4-K3, v from the K4-K3 edge toward the K1-K2 edge).
struct Effect28Particle {
    std::int32_t quad = 0;
    float u = 0.0f;
    float v = 0.0f;
};
