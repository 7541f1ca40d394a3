#pragma once

#include "core/Matrix.h"
#include "platform/gfx/GfxTypes.h"

#include <cstring>

// The engine's matrices and the device's hold the same sixteen floats, row after row: what the
// Renderer hands the device and what is read back from it pass through here.
struct DeviceMatrix {
    static platform::Matrix to(const Matrix& m)
    {
        platform::Matrix d;
        std::memcpy(d.m, m.m, sizeof d.m);
        return d;
    }
    static Matrix from(const platform::Matrix& d)
    {
        Matrix m;
        std::memcpy(m.m, d.m, sizeof m.m);
        return m;
    }
};
