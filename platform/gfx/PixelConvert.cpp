/*
 * Converts pixels between stored formats and 32-bit ARGB words, and widens the bump-luminance
 * formats to four signed 16-bit channels. All multi-byte values are read and written
 * little-endian. unpack has two modes: Sampled widens each channel to 8 bits and forces alpha
 * where the format has none, while Stored only moves the bits to the top of each byte. pack goes
 * the other way for each format, keeping each channel's high bits. Each entry point returns false
 * for formats it does not handle.
 */
#include "platform/gfx/PixelConvert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {
// Copies the top bits into the low ones, so full scale maps to 255 and zero to 0: 31 gives 248 | 7
// = 255, and widen6 of 63 gives 252 | 3 = 255.
uint32_t widen5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t widen6(uint32_t v) { return (v << 2) | (v >> 4); }
uint16_t load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t load32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void store16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void store32(uint8_t* p, uint32_t v)
{
    store16(p, v);
    store16(p + 2, v >> 16);
}
// Clamps only below at -1, then scales and rounds; -1 gives -32767.
int16_t snorm16(float v) { return static_cast<int16_t>(std::lround(std::max(-1.0f, v) * 32767.0f)); }

uint32_t unpackSampled(Format format, const uint8_t* s)
{
    uint32_t a = 255, r = 0, g = 0, b = 0;
    switch (format) {
    case Format::A8R8G8B8:
        return load32(s);
    case Format::X8R8G8B8:
        return load32(s) | 0xFF000000u;
    case Format::R8G8B8:
        // Bytes are stored blue, green, red.
        return 0xFF000000u | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
    case Format::R5G6B5: {
        const uint32_t v = load16(s);
        r = widen5(v >> 11);
        g = widen6((v >> 5) & 63);
        b = widen5(v & 31);
        break;
    }
    default: { // A1R5G5B5, X1R5G5B5
        const uint32_t v = load16(s);
        // X1 ignores the top bit and reads alpha 255; A1 turns that bit into 0 or 255.
        a = format == Format::X1R5G5B5 ? 255 : ((v & 0x8000) ? 255 : 0);
        r = widen5((v >> 10) & 31);
        g = widen5((v >> 5) & 31);
        b = widen5(v & 31);
        break;
    }
    }
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Bits are shifted up without widening and alpha is kept as stored: full red in R5G6B5 gives 0xF8
// in the red byte, and the 1-bit alpha becomes 0x80.
uint32_t unpackStored(Format format, const uint8_t* s)
{
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
        return load32(s);
    case Format::R8G8B8:
        return 0xFF000000u | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
    case Format::R5G6B5: {
        const uint32_t v = load16(s);
        return ((v >> 11) & 31) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3;
    }
    default: { // A1R5G5B5, X1R5G5B5
        const uint32_t v = load16(s);
        return ((v & 0x8000) ? 0x80000000u : 0u) | ((v >> 10) & 31) << 19 | ((v >> 5) & 31) << 11 | (v & 31) << 3;
    }
    }
}

// Only these six formats can be unpacked.
bool isColor(Format f)
{
    return f == Format::A8R8G8B8 || f == Format::X8R8G8B8 || f == Format::R8G8B8 || f == Format::R5G6B5 ||
           f == Format::A1R5G5B5 || f == Format::X1R5G5B5;
}
} // namespace

bool PixelConvert::unpack(Format format, const uint8_t* s, uint32_t* out, size_t count, Fill fill)
{
    if (!isColor(format))
        return false;
    const uint32_t bpp = bytesPerPixel(format);
    for (size_t i = 0; i < count; ++i)
        out[i] = fill == Fill::Sampled ? unpackSampled(format, s + i * bpp) : unpackStored(format, s + i * bpp);
    return true;
}

bool PixelConvert::pack(Format format, const uint32_t* in, uint8_t* d, size_t count)
{
    const uint32_t bpp = bytesPerPixel(format);
    // Formats with no byte size, and the index format, are refused.
    if (bpp == 0 || format == Format::Index16)
        return false;
    for (size_t i = 0; i < count; ++i, d += bpp) {
        const uint32_t v = in[i];
        const uint32_t a = v >> 24, r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
        switch (format) {
        case Format::R8G8B8:
            d[0] = static_cast<uint8_t>(b);
            d[1] = static_cast<uint8_t>(g);
            d[2] = static_cast<uint8_t>(r);
            break;
        case Format::R5G6B5:
            store16(d, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            break;
        case Format::A1R5G5B5:
        case Format::X1R5G5B5:
            // Alpha keeps only its top bit, so any alpha of 128 or more sets it.
            store16(d, ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
            break;
        case Format::V8U8:
            // Green carries V and blue carries U.
            store16(d, g << 8 | b);
            break;
        case Format::L6V5U5:
            store16(d, (r >> 2) << 10 | (g >> 3) << 5 | (b >> 3));
            break;
        case Format::V16U16:
            // Each 8-bit channel goes into the high byte of its 16-bit half: green 0x12 and blue
            // 0x34 give 0x12003400.
            store32(d, (g << 8) << 16 | (b << 8));
            break;
        case Format::X8L8V8U8:
            store32(d, r << 16 | g << 8 | b);
            break;
        case Format::D16:
        case Format::D15S1:
            // Only the top 16 bits of the word are stored.
            store16(d, v >> 16);
            break;
        default: // A8R8G8B8, X8R8G8B8 and the 32-bit depth formats
            store32(d, v);
            break;
        }
    }
    return true;
}

bool PixelConvert::widenBumpLuminance(Format format, const uint8_t* p, int16_t* out, size_t count)
{
    // Each pixel becomes four int16 values: u, v, luminance and a full fourth channel.
    if (format != Format::L6V5U5 && format != Format::X8L8V8U8)
        return false;
    for (size_t i = 0; i < count; ++i) {
        float u, v, l;
        if (format == Format::L6V5U5) {
            const uint32_t x = load16(p + i * 2);
            int su = static_cast<int>(x & 31);
            int sv = static_cast<int>((x >> 5) & 31);
            // Five-bit fields from 16 to 31 are negative: 31 becomes -1, and -16 gives about
            // -1.07, which snorm16 clamps to -1.
            if (su >= 16)
                su -= 32;
            if (sv >= 16)
                sv -= 32;
            u = su / 15.0f;
            v = sv / 15.0f;
            l = ((x >> 10) & 63) / 63.0f;
        } else {
            u = static_cast<int8_t>(p[i * 4]) / 127.0f;
            v = static_cast<int8_t>(p[i * 4 + 1]) / 127.0f;
            l = p[i * 4 + 2] / 255.0f;
        }
        out[i * 4] = snorm16(u);
        out[i * 4 + 1] = snorm16(v);
        // Luminance is never negative, so it is scaled and rounded without a clamp.
        out[i * 4 + 2] = static_cast<int16_t>(std::lround(l * 32767.0f));
        out[i * 4 + 3] = 32767;
    }
    return true;
}

} // namespace platform
