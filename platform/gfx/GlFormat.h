#pragma once

#include "platform/gfx/GfxTypes.h"

namespace platform {

// How a format is stored in GL: internal format, upload format and type, and what the sampler
// must fill in. Formats GL has no layout for are widened on the CPU first (PixelConvert).
struct GlFormat {
    unsigned internal = 0, format = 0, type = 0;
    bool alphaOne = false; // format without alpha stored in one with
    bool blueOne = false;  // du/dv formats: luminance reads 1
    bool widen = false;    // uploaded as PixelConvert::widenBumpLuminance gives it

    static GlFormat of(Format f);
    // Sets the swizzles of the bound texture at `target` that the format needs.
    void applySwizzle(unsigned target) const;
};

} // namespace platform
