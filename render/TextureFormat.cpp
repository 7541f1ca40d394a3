/*
 * Turns a TextureFormat request into an index in a fixed 16-entry table of device formats, and
 * keeps a program-wide table of which entries the adapter accepts as textures. getFormat takes the
 * requested index and follows the fallback chain until it reaches a supported entry.
 * checkTextureFormats has to fill the support table first: until then every entry reads as
 * unsupported, so getFormat exhausts its step limit and reports a fatal error.
 */
#include "render/TextureFormat.h"

#include "core/Debug.h"
#include "core/String.h"
#include "platform/gfx/Gfx.h"
#include "render/Renderer.h"

// Left at its defaults: 32 bits with alpha, which requests A8R8G8B8 before any fallback.
TextureFormat defaultTextureFormat;

namespace {
// The order must match the FMT_ enum in the header, since indices into this table are used
// everywhere.
const platform::Format kFormats[TextureFormat::FORMAT_COUNT] = {
    platform::Format::X1R5G5B5, platform::Format::A1R5G5B5, platform::Format::R5G6B5,   platform::Format::R8G8B8,
    platform::Format::X8R8G8B8, platform::Format::A8R8G8B8, platform::Format::V8U8,     platform::Format::L6V5U5,
    platform::Format::V16U16,   platform::Format::X8L8V8U8, platform::Format::D16,      platform::Format::D32,
    platform::Format::D15S1,    platform::Format::D24S8,    platform::Format::D24X8,    platform::Format::D24X4S4,
};

// All false until checkTextureFormats or setSupported fills it.
bool supportedFormats[TextureFormat::FORMAT_COUNT] = {};
} // namespace

platform::Format TextureFormat::toD3DFormat(int index)
{
    if (index < 0 || index >= FORMAT_COUNT)
        return platform::Format::Unknown;
    return kFormats[index];
}

int TextureFormat::fromD3DFormat(platform::Format format)
{
    for (int i = 0; i < FORMAT_COUNT; ++i)
        if (kFormats[i] == format)
            return i;
    return -1;
}

bool TextureFormat::isSupported(int index) { return index >= 0 && index < FORMAT_COUNT && supportedFormats[index]; }

void TextureFormat::setSupported(int index, bool supported)
{
    if (index >= 0 && index < FORMAT_COUNT)
        supportedFormats[index] = supported;
}

void TextureFormat::getFallback(int& index)
{
    // Each colour or bump format's next try; the depth formats have none.
    static const int next[FMT_D16] = {FMT_X8R8G8B8, FMT_X1R5G5B5, FMT_X1R5G5B5, FMT_R5G6B5, FMT_R8G8B8,
                                      FMT_A1R5G5B5, FMT_V16U16,   FMT_V8U8,     FMT_V8U8,   FMT_L6V5U5};
    // Example chain: A8R8G8B8 goes to A1R5G5B5, then X1R5G5B5, X8R8G8B8, R8G8B8, R5G6B5, and back
    // to X1R5G5B5; X8L8V8U8 goes to L6V5U5, then V8U8, V16U16, and back to V8U8.
    if (index >= 0 && index < FMT_D16)
        index = next[index];
}

int TextureFormat::getRequestedIndex() const
{
    int index = -1;
    // Bump takes precedence over alpha; a combination not listed, such as bump at 24 bits or alpha
    // at 16, leaves -1.
    if (bump) {
        if (bits == 16)
            index = luminance ? FMT_L6V5U5 : FMT_V8U8;
        else if (bits == 32)
            index = luminance ? FMT_X8L8V8U8 : FMT_V16U16;
    } else if (alpha) {
        if (bits == 15)
            index = FMT_A1R5G5B5;
        else if (bits == 32)
            index = FMT_A8R8G8B8;
    } else {
        if (bits == 15)
            index = FMT_X1R5G5B5;
        else if (bits == 16)
            index = FMT_R5G6B5;
        else if (bits == 24)
            index = FMT_R8G8B8;
        else if (bits == 32)
            index = FMT_X8R8G8B8;
    }
    // An explicit depth kind overrides every other field; e.g. kind 3 gives FMT_D16 + 3, which is
    // FMT_D24S8.
    if (kind >= 0 && kind <= FMT_D24X4S4 - FMT_D16)
        index = FMT_D16 + kind;
    return index;
}

int TextureFormat::getFormat() const
{
    int index = getRequestedIndex();
    if (index < 0)
        return -1;

    int steps = 0;
    // The chains cycle, so more than 16 steps means nothing on the chain is supported; a depth
    // index never moves and fails this way too. The index returned is then unsupported.
    while (!isSupported(index)) {
        getFallback(index);
        if (++steps > 16) {
            String text = String("TextureFormat::getFormat - format not found(") + " a:" + int(alpha) + " d:" +
                          int(bits) + " b:" + int(bump) + "l:" + int(luminance);
            fatalError(text.getCString());
            return index;
        }
    }
    return index;
}

void TextureFormat::checkTextureFormats(Renderer& renderer)
{
    platform::Gfx* gfx = renderer.getDirect3D();
    for (int i = 0; i < FORMAT_COUNT; ++i) {
        // Every entry is queried again; with no Direct3D object, all entries become unsupported.
        supportedFormats[i] =
            gfx && platform::succeeded(gfx->checkDeviceFormat(uint32_t(renderer.getAdapter()), platform::DeviceType::Hal,
                                                              *renderer.getAdapterFormat(), 0,
                                                              platform::ResourceType::Texture, kFormats[i]));
    }
}
