#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

class Renderer;

// A pixel-format request (bit depth, alpha, bump, luminance, or an explicit depth kind) that
// becomes one of 16 device formats, falling back along a fixed chain to one the device takes.
class TextureFormat {
public:
    enum { FORMAT_COUNT = 16 };
    // Indices into the format table, in its order.
    enum {
        FMT_X1R5G5B5,
        FMT_A1R5G5B5,
        FMT_R5G6B5,
        FMT_R8G8B8,
        FMT_X8R8G8B8,
        FMT_A8R8G8B8,
        FMT_V8U8,
        FMT_L6V5U5,
        FMT_V16U16,
        FMT_X8L8V8U8,
        FMT_D16, // the explicit depth kinds 0..5 follow from here
        FMT_D32,
        FMT_D15S1,
        FMT_D24S8,
        FMT_D24X8,
        FMT_D24X4S4,
    };

    TextureFormat() = default;
    virtual ~TextureFormat() = default;

    void set15Bit(bool withAlpha) { bits = 15, alpha = withAlpha; }
    void set16Bit() { bits = 16, alpha = false; }
    void set24Bit() { bits = 24, alpha = false; }
    void set32Bit(bool withAlpha) { bits = 32, alpha = withAlpha; }
    bool hasAlpha() const { return alpha; }

    // Index 0..15 into the format table, or -1 when the request names no format.
    int getFormat() const;
    // The index the request names before any fall-back (-1 when it names none); used for the
    // back buffer, whose format is not a texture format and is checked by the device itself.
    int getRequestedIndex() const;
    // The device format of getFormat() (Unknown for -1).
    platform::Format getD3DFormat() const { return toD3DFormat(getFormat()); }
    // Replaces an index by the next one to try.
    static void getFallback(int& index);
    // Fills the program-wide table of supported formats for the renderer's adapter.
    static void checkTextureFormats(Renderer& renderer);

    static platform::Format toD3DFormat(int index);
    // The table index of a device format, -1 when it is not in the table.
    static int fromD3DFormat(platform::Format format);
    static bool isSupported(int index);
    static void setSupported(int index, bool supported);

    int32_t kind = -1;
    uint32_t bits = 32;
    bool alpha = true;
    bool bump = false;
    bool luminance = false;
};

// The format of every loaded and generated colour texture.
extern TextureFormat defaultTextureFormat;
