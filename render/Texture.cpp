/*
 * Keeps one engine-side 32-bit Image for each mip level of a managed device texture, and moves
 * pixels between the two. create releases everything, makes the device texture, and sizes each
 * level image from the surface the device reports for that level. generateMipLevelsFromTop refills
 * levels 1 and up by repeatedly halving a copy of level 0. finalize then locks each surface and
 * converts that level's image into the device texture's own format through copyTextureUp. Images
 * and surfaces are matched only by level number and size, so finalize must run after any change to
 * an image. copyTextureDown converts a locked surface back into an image.
 */
#include "render/Texture.h"

#include "core/Debug.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/PixelConvert.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "render/Renderer.h"

#include <cstdint>
#include <cstring>

Texture::Texture(Renderer* owner) : renderer(owner) {}

Texture::~Texture()
{
    // The device texture is released before the level images; each is owned separately.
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

// Returns the held pointer without taking a reference; it goes stale once create or the destructor
// releases the texture.
platform::BaseTexture* Texture::getD3DTexture() { return texture; }

SmartPtr<Image> Texture::getImage(int level)
{
    // Any level outside 0..MAX_LEVELS-1 yields an empty pointer rather than indexing out of the
    // array.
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
    // Once a device texture exists, its real format wins over the request, because getFormat
    // depends on the program-wide support table, which can change after create.
    return texture ? TextureFormat::fromD3DFormat(texture->format()) : format.getFormat();
}

void Texture::create(int width, int height, bool wantMipmaps, TextureFormat newFormat)
{
    // All state is reset before the device check, so a create that fails leaves a texture with no
    // levels but with the new format and mipmap flag recorded.
    releaseTexture();
    levelCount = 0;
    for (SmartPtr<Image>& level : levels)
        level.release();
    format = newFormat;
    mipmaps = wantMipmaps;

    platform::Device* device = renderer ? renderer->getDevice() : nullptr;
    if (!device)
        return;
    // A level count of 0 asks the device for the whole chain; 1 asks for the top level only.
    if (width <= 0 || height <= 0 ||
        platform::failed(device->createTexture(uint32_t(width), uint32_t(height), wantMipmaps ? 0 : 1, 0,
                                               newFormat.getD3DFormat(), platform::Pool::Managed, &texture))) {
        // Cleared again because the failed call may have written the out-pointer.
        texture = nullptr;
        fatalError("Texture::create - create failed");
        return;
    }
    // Clamped to the size of the levels array; any device levels beyond 16 get no image and are
    // never uploaded.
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
        // Drops the reference getSurfaceLevel handed out; only the size was needed.
        surface->release();
    }
}

void Texture::generateMipLevelsFromTop()
{
    if (!levels[0]) {
        fatalError("Texture::generateMipLevelsFromTop - texture not initialized");
        return;
    }
    // Halves a clone, so level 0 is left as drawn; each level comes from the previous half, e.g.
    // 256x256 gives 128x128, then 64x64, and so on.
    Image* current = levels[0]->clone();
    for (int level = 1; level < levelCount; ++level) {
        Image* half = current->halfSize();
        delete current;
        current = half;
        // Copies into the existing level image at its corner; a level whose image was never made
        // is skipped, but the halving still continues for the levels below it.
        if (levels[level])
            levels[level]->blit(*current, 0, 0);
    }
    delete current;
}

void Texture::finalize()
{
    if (!texture)
        return;
    // Worked out once, since every level shares the texture's format.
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
        // A null rectangle locks the whole surface; the returned pitch can be wider than width
        // times pixel size.
        platform::LockedRect locked{};
        if (platform::failed(surface->lockRect(&locked, nullptr, 0)) || !locked.bits) {
            fatalError("Texture::finalize - couldn't lock");
            surface->release();
            continue;
        }
        copyTextureUp(*image, locked.bits, locked.pitch, index);
        // Unlocked before release so the surface reference is not dropped while locked.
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

// Source rows are w pixels apart and destination rows pitch bytes apart; e.g. a 64-wide image with
// pitch 256 starts row 3 at pixel 192 and byte 768.
void Texture::copyTextureUp(const Image& image, void* bits, int pitch, int index)
{
    const platform::Format format = TextureFormat::toD3DFormat(index);
    if (!bits || image.isEmpty() || format == platform::Format::Unknown)
        return;
    const int w = image.getWidth(), h = image.getHeight();
    for (int y = 0; y < h; ++y)
        platform::PixelConvert::pack(format, image.getPixels() + size_t(y) * size_t(w),
                                     static_cast<uint8_t*>(bits) + ptrdiff_t(y) * pitch, size_t(w));
}

void Texture::copyTextureDown(Image& image, const void* bits, int pitch, int index)
{
    const platform::Format format = TextureFormat::toD3DFormat(index);
    // Checked before the null and empty tests, so a bump format is reported even when there is
    // nothing to copy.
    if (platform::isBumpFormat(format)) {
        fatalError("copyTextureDown - format can't be download at the moment");
        return;
    }
    // Depth formats are not read back; colour comes back as its stored bits.
    if (!bits || image.isEmpty() || format == platform::Format::Unknown || platform::isDepthFormat(format))
        return;
    const int w = image.getWidth(), h = image.getHeight();
    for (int y = 0; y < h; ++y)
        platform::PixelConvert::unpack(format, static_cast<const uint8_t*>(bits) + ptrdiff_t(y) * pitch,
                                       image.getPixels() + size_t(y) * size_t(w), size_t(w),
                                       platform::PixelConvert::Fill::Stored);
}
