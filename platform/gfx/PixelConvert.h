#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>

namespace platform {

// Moves pixels between a format's own layout and 0xAARRGGBB: one packer per direction for every
// user (the device's copies and uploads, the engine's textures).
class PixelConvert {
public:
    // How unpacking fills the bits a format does not store.
    enum class Fill {
        // As the GPU reads them: 5- and 6-bit fields widened by repeating their top bits, formats
        // without alpha (and the X formats) read 255.
        Sampled,
        // The stored bits moved into place and nothing more: fields keep zeros below them, a
        // 1-bit alpha reads 0x80, formats without an alpha field read 0 (24-bit colour: 255), and
        // X formats give back what their unused bits hold.
        Stored,
    };

    // Colour formats only (false for the others).
    static bool unpack(Format format, const uint8_t* source, uint32_t* argb, size_t count, Fill fill = Fill::Sampled);
    // Colour formats take the top bits of each channel. Bump formats: du from blue and dv from
    // green as signed bytes, luminance from red (X8L8V8U8 puts 0 in its top byte; V16U16 takes
    // the bytes as the high halves). 16-bit depth formats take the top half of the pixel, 32-bit
    // ones the whole pixel.
    static bool pack(Format format, const uint32_t* argb, uint8_t* destination, size_t count);
    // The luminance du/dv formats GL has no layout for (L6V5U5, X8L8V8U8), as signed 16-bit
    // du, dv, luminance, 1 (four values a pixel).
    static bool widenBumpLuminance(Format format, const uint8_t* source, int16_t* destination, size_t count);
};

} // namespace platform
