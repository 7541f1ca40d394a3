#pragma once

#include "core/Image.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "render/RenderTexture.h"
#include "render/TextureFormat.h"

class Renderer;
namespace platform {
class Texture;
}

// A plain 2D texture. Every mip level has a 32-bit Image on the engine side; callers draw into
// level 0, optionally generate the smaller levels from it, then finalize, which converts and
// uploads every level. The device texture lives in the managed pool and survives a reset.
class Texture : public RenderTexture {
public:
    enum { MAX_LEVELS = 16 };

    explicit Texture(Renderer* renderer);
    ~Texture() override;

    platform::BaseTexture* getD3DTexture() override;
    // Empty for a level outside 0..15.
    SmartPtr<Image> getImage(int level) override;
    int getImageCount() override { return levelCount; }
    void applyStageStates(int stage) override {}
    void updateTextureTransform(int stage) override {}

    // Starts over: a new device texture (the whole mip chain when `mipmaps`) and one image per
    // level at the size the device reports for it.
    void create(int width, int height, bool mipmaps, TextureFormat format);
    // Levels 1.. from level 0, halving with the image's 2 x 2 box filter.
    void generateMipLevelsFromTop();
    // Converts and uploads every level image; a level whose image no longer matches its surface
    // is reported and left as it was on the device.
    void finalize();

    // Replaces the image of one level (finalize checks its size against the surface).
    void setImage(int level, const SmartPtr<Image>& image);
    const TextureFormat& getFormat() const { return format; }
    bool hasMipmaps() const { return mipmaps; }
    Renderer* getRenderer() const { return renderer; }
    void setMatrix(const Matrix& m) { matrix = m; }
    const Matrix& getMatrix() const { return matrix; }

    // Engine pixels (0xAARRGGBB) into a locked surface of the format `format` names, and back.
    // Rows start at bits + row x pitch. Bump formats cannot be read back (fatal); depth formats
    // are not read back.
    static void copyTextureUp(const Image& image, void* bits, int pitch, const TextureFormat& format);
    static void copyTextureDown(Image& image, const void* bits, int pitch, const TextureFormat& format);
    // The same by format-table index (see TextureFormat::toD3DFormat).
    static void copyTextureUp(const Image& image, void* bits, int pitch, int formatIndex);
    static void copyTextureDown(Image& image, const void* bits, int pitch, int formatIndex);

protected:
    void releaseTexture();
    // The table index of the device texture's own format (what the upload must write).
    int deviceFormatIndex() const;

    SmartPtr<Image> levels[MAX_LEVELS];
    platform::Texture* texture = nullptr;
    int levelCount = 0;
    Renderer* renderer;
    TextureFormat format;
    bool mipmaps = false;
    bool viewRelative = false;
    Matrix matrix;
};
