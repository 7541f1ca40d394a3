#include "render/Texture.h"

#include "core/Debug.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "render/Renderer.h"

#include <cstdint>
#include <cstring>

Texture::Texture(Renderer* owner) : renderer(owner) {}

Texture::~Texture()
{
    releaseTexture();
    for (SmartPtr<Image>& level : levels)
        level.release();
}

void Texture::releaseTexture()
{
    if (texture) {
        texture->release();
        texture = nullptr;
    }
}

platform::BaseTexture* Texture::getD3DTexture() { return texture; }

SmartPtr<Image> Texture::getImage(int level)
{
    if (level < 0 || level >= MAX_LEVELS)
        return SmartPtr<Image>();
    return levels[level];
}

void Texture::setImage(int level, const SmartPtr<Image>& image)
{
    if (level >= 0 && level < MAX_LEVELS)
        levels[level] = image;
}

int Texture::deviceFormatIndex() const
{
    return texture ? TextureFormat::fromD3DFormat(texture->format()) : format.getFormat();
}

void Texture::create(int width, int height, bool wantMipmaps, TextureFormat newFormat)
{
    releaseTexture();
    levelCount = 0;
    for (SmartPtr<Image>& level : levels)
        level.release();
    format = newFormat;
    mipmaps = wantMipmaps;

    platform::Device* device = renderer ? renderer->getDevice() : nullptr;
    if (!device)
        return;
    if (width <= 0 || height <= 0 ||
        platform::failed(device->createTexture(uint32_t(width), uint32_t(height), wantMipmaps ? 0 : 1, 0,
                                               newFormat.getD3DFormat(), platform::Pool::Managed, &texture))) {
        texture = nullptr;
        fatalError("Texture::create - create failed");
        return;
    }
    levelCount = int(texture->getLevelCount());
    if (levelCount > MAX_LEVELS)
        levelCount = MAX_LEVELS;
    for (int level = 0; level < levelCount; ++level) {
        platform::Surface* surface = nullptr;
        if (platform::failed(texture->getSurfaceLevel(uint32_t(level), &surface)) || !surface) {
            // This level keeps no image; finalize skips it.
            fatalError("Texture::create - couldn't get surface");
            continue;
        }
        platform::SurfaceDesc desc{};
        surface->getDesc(&desc);
        SmartPtr<Image> image = new Image();
        image->allocate(int(desc.width), int(desc.height));
        levels[level] = image;
        surface->release();
    }
}

void Texture::generateMipLevelsFromTop()
{
    if (!levels[0]) {
        fatalError("Texture::generateMipLevelsFromTop - texture not initialized");
        return;
    }
    Image* current = levels[0]->clone();
    for (int level = 1; level < levelCount; ++level) {
        Image* half = current->halfSize();
        delete current;
        current = half;
        if (levels[level])
            levels[level]->blit(*current, 0, 0);
    }
    delete current;
}

void Texture::finalize()
{
    if (!texture)
        return;
    const int index = deviceFormatIndex();
    for (int level = 0; level < levelCount; ++level) {
        platform::Surface* surface = nullptr;
        if (platform::failed(texture->getSurfaceLevel(uint32_t(level), &surface)) || !surface) {
            fatalError("Texture::finalize - couldn't get surface");
            continue;
        }
        const Image* image = levels[level].get();
        // Uploading an image of another size would write past the surface: report and skip.
        if (!image || image->isEmpty() || uint32_t(image->getWidth()) != surface->width() ||
            uint32_t(image->getHeight()) != surface->height()) {
            fatalError("Texture::finalize - some problem with sizes");
            surface->release();
            continue;
        }
        platform::LockedRect locked{};
        if (platform::failed(surface->lockRect(&locked, nullptr, 0)) || !locked.bits) {
            fatalError("Texture::finalize - couldn't lock");
            surface->release();
            continue;
        }
        copyTextureUp(*image, locked.bits, locked.pitch, index);
        surface->unlockRect();
        surface->release();
    }
}

// ---------------------------------------------------------------------------------------------
// Pixel conversions

void Texture::copyTextureUp(const Image& image, void* bits, int pitch, const TextureFormat& f)
{
    copyTextureUp(image, bits, pitch, f.getFormat());
}

void Texture::copyTextureDown(Image& image, const void* bits, int pitch, const TextureFormat& f)
{
    copyTextureDown(image, bits, pitch, f.getFormat());
}

namespace {
inline void put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline uint32_t get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

void Texture::copyTextureUp(const Image& image, void* bits, int pitch, int index)
{
    if (!bits || image.isEmpty())
        return;
    const int w = image.getWidth(), h = image.getHeight();
    const uint32_t* src = image.getPixels();
    for (int y = 0; y < h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(bits) + ptrdiff_t(y) * pitch;
        const uint32_t* in = src + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = in[x];
            const uint32_t a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            switch (index) {
            case 0:
            case 1:
                put16(row + x * 2, (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
                break;
            case 2:
                put16(row + x * 2, (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
                break;
            case 3:
                row[x * 3] = uint8_t(b);
                row[x * 3 + 1] = uint8_t(g);
                row[x * 3 + 2] = uint8_t(r);
                break;
            case 4:
            case 5:
            case 11:
            case 13:
            case 14:
            case 15:
                put32(row + x * 4, p);
                break;
            case 6: // V8U8: U from blue, V from green
                put16(row + x * 2, g << 8 | b);
                break;
            case 7: // L6V5U5
                put16(row + x * 2, (r >> 2) << 10 | (g >> 3) << 5 | (b >> 3));
                break;
            case 8: // V16U16: the signed bytes become the high bytes of the halves
                put32(row + x * 4, (g << 8) << 16 | (b << 8));
                break;
            case 9: // X8L8V8U8
                put32(row + x * 4, r << 16 | g << 8 | b);
                break;
            case 10:
            case 12: // 16-bit depth: the top half of the pixel as a depth fraction
                put16(row + x * 2, p >> 16);
                break;
            default:
                return;
            }
        }
    }
}

void Texture::copyTextureDown(Image& image, const void* bits, int pitch, int index)
{
    if (index >= 6 && index <= 9) {
        fatalError("copyTextureDown - format can't be download at the moment");
        return;
    }
    if (!bits || image.isEmpty() || index < 0 || index > 5)
        return;
    const int w = image.getWidth(), h = image.getHeight();
    uint32_t* dst = image.getPixels();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(bits) + ptrdiff_t(y) * pitch;
        uint32_t* out = dst + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            switch (index) {
            case 0:
            case 1: {
                const uint32_t v = get16(row + x * 2);
                out[x] = ((v & 0x8000) ? 0x80000000u : 0u) | ((v >> 10) & 31) << 19 | ((v >> 5) & 31) << 11 |
                         (v & 31) << 3;
                break;
            }
            case 2: {
                const uint32_t v = get16(row + x * 2);
                out[x] = ((v >> 11) & 31) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3;
                break;
            }
            case 3:
                out[x] = 0xFF000000u | uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3];
                break;
            default:
                out[x] = get32(row + x * 4);
                break;
            }
        }
    }
}
