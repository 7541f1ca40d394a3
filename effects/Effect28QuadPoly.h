#pragma once

#include <cstdint>

// One quad of the waving sheet: its corner points K1, K2, K3, K4 (indices into the sheet's
// points). Quad (r, c) of a sheet `columns` quads wide, with k = (columns + 1) r + c, has
// (k, k + 1, k + columns + 2, k + columns + 1).
struct Effect28QuadPoly {
    std::int32_t k1 = 0;
    std::int32_t k2 = 0;
    std::int32_t k3 = 0;
    std::int32_t k4 = 0;
};
