#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>

namespace platform {

// Moves pixels between a format's own layout and 0xAARRGGBB, the way the GPU reads them
// (5- and 6-bit fields widened by repeating their top bits; formats without alpha read 255).
class PixelConvert {
public:
    static bool unpack(Format format, const uint8_t* source, uint32_t* argb, size_t count);
    static bool pack(Format format, const uint32_t* argb, uint8_t* destination, size_t count);
};

} // namespace platform
