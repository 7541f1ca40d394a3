#include "platform/gfx/GlFormat.h"

#include <epoxy/gl.h>

namespace platform {

GlFormat GlFormat::of(Format f)
{
    GlFormat g;
    switch (f) {
    case Format::R8G8B8:
        g = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
        break;
    case Format::A8R8G8B8:
        g = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
        break;
    case Format::X8R8G8B8:
        g = {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE};
        break;
    case Format::R5G6B5:
        g = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        break;
    case Format::X1R5G5B5:
        g = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        g.alphaOne = true;
        break;
    case Format::A1R5G5B5:
        g = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        break;
    case Format::V8U8:
        g = {GL_RG8_SNORM, GL_RG, GL_BYTE};
        g.blueOne = true;
        break;
    case Format::V16U16:
        g = {GL_RG16_SNORM, GL_RG, GL_SHORT};
        g.blueOne = true;
        break;
    case Format::L6V5U5:
    case Format::X8L8V8U8:
        g = {GL_RGBA16_SNORM, GL_RGBA, GL_SHORT};
        g.widen = true;
        break;
    case Format::D16:
        // Kept at 24 bits; its data still passes as 16-bit values. GL rounds every fragment's
        // depth to the buffer's steps before the test, so in 16 bits two surfaces closer than
        // a step tie, and LESSEQUAL lets the later one through in bands: with the near plane
        // at 0.25 a step is about a unit at 130 units away, where Part10's hole punch lies a
        // unit in front of the box face it opens.
        g = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT};
        break;
    case Format::D24S8:
    case Format::D15S1:
    case Format::D24X4S4:
        g = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
        break;
    case Format::D24X8:
        g = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
        break;
    case Format::D32:
        g = {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
        break;
    default:
        break;
    }
    return g;
}

void GlFormat::applySwizzle(unsigned target) const
{
    if (alphaOne)
        glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    if (blueOne) {
        glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
}

} // namespace platform
