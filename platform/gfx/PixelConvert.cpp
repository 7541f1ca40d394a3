#include "platform/gfx/PixelConvert.h"

#include <cstring>

namespace platform {

namespace {
uint32_t widen5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t widen6(uint32_t v) { return (v << 2) | (v >> 4); }
uint16_t load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void store16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
} // namespace

bool PixelConvert::unpack(Format format, const uint8_t* s, uint32_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        uint32_t a = 255, r = 0, g = 0, b = 0;
        switch (format) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8: {
            uint32_t v;
            std::memcpy(&v, s + i * 4, 4);
            out[i] = format == Format::X8R8G8B8 ? (v | 0xFF000000u) : v;
            continue;
        }
        case Format::R8G8B8:
            b = s[i * 3];
            g = s[i * 3 + 1];
            r = s[i * 3 + 2];
            break;
        case Format::R5G6B5: {
            const uint32_t v = load16(s + i * 2);
            r = widen5(v >> 11);
            g = widen6((v >> 5) & 63);
            b = widen5(v & 31);
            break;
        }
        case Format::A1R5G5B5:
        case Format::X1R5G5B5: {
            const uint32_t v = load16(s + i * 2);
            a = format == Format::X1R5G5B5 ? 255 : ((v & 0x8000) ? 255 : 0);
            r = widen5((v >> 10) & 31);
            g = widen5((v >> 5) & 31);
            b = widen5(v & 31);
            break;
        }
        default:
            return false;
        }
        out[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return true;
}

bool PixelConvert::pack(Format format, const uint32_t* in, uint8_t* d, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const uint32_t v = in[i];
        const uint32_t a = v >> 24, r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
        switch (format) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8:
            std::memcpy(d + i * 4, &v, 4);
            break;
        case Format::R8G8B8:
            d[i * 3] = static_cast<uint8_t>(b);
            d[i * 3 + 1] = static_cast<uint8_t>(g);
            d[i * 3 + 2] = static_cast<uint8_t>(r);
            break;
        case Format::R5G6B5:
            store16(d + i * 2, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            break;
        case Format::A1R5G5B5:
        case Format::X1R5G5B5:
            store16(d + i * 2, ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace platform
