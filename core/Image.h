#pragma once

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"

#include <cstdint>

// CPU-side picture of 32-bit pixels 0xAARRGGBB, row 0 at the top. Filled from JPEG files,
// scaled, reduced and blitted with integer arithmetic, and written back as JPEG.
class Image : public Object {
public:
    // The widest and tallest picture a JPEG file can hold.
    static constexpr int kMaxJpegSide = 65500;

    Image() = default;
    ~Image() override;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // New pixels of undefined content.
    void allocate(int newWidth, int newHeight);
    // Texture name in the "textures" category + ".jpg", through wFile (disk, container or
    // memory). Errors are fatal and leave the image as it was.
    void loadJPG(const String& name);
    // name + ".jpg" in the current directory; alpha is dropped. True when the file is saved
    // whole (a failure is fatal and leaves any old file as it was).
    bool saveJPG(const String& name, int quality) const;
    // The same without the fatal report, for savers off the main thread: the report's text
    // when the file could not be saved whole, empty when it was.
    String writeJPG(const String& name, int quality) const;
    // The same into fileName exactly as given (extension included, no name matching).
    String writeJPGFile(const String& fileName, int quality) const;
    // Memory a save takes beside the picture itself, for a picture of this size: the packed
    // copy where the library cannot read the pixels as they are, and the library's rows (a
    // generous bound: it holds a strip of rows, never the whole picture).
    static std::uint64_t jpegWriteBytes(int width, int height);

    // Copies pixels as they are (alpha included), clipped to this image.
    void blit(const Image& source, int x, int y);
    // Nearest pixel in 16.16 fixed point; -1 means this image's width or height.
    void blitScaled(const Image& source, int x, int y, int w = -1, int h = -1);
    // Four-pixel blend per channel in 16.16 fixed point.
    void blitBilinear(const Image& source, int x, int y, int w = -1, int h = -1);
    // R, G and B become (R + G + B) / 3; alpha is kept.
    void greyScale();
    // Alpha becomes the blue byte of grey (null: this image); sizes must match.
    void getAlphaFromGreyScale(const Image* grey);
    Image* clone() const;
    // Half size by a masked shift-and-add per step; an odd last row or column is dropped. A
    // side of 1 stays 1 and only the other side is averaged (2 x 1 gives the pair's mean).
    Image* halfSize() const;

    std::uint32_t* getPixels() { return pixels; }
    const std::uint32_t* getPixels() const { return pixels; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool isEmpty() const { return pixels == nullptr || width <= 0 || height <= 0; }
    void fill(std::uint32_t color);

    // Largest JPEG (width x height) the loader accepts; a hostile header cannot make it
    // allocate gigabytes.
    static void setPixelLimit(long long pixels);
    static long long getPixelLimit();

private:
    void release();

    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// The colour JPEG scaled to w x h (-1: the larger of the two images' sizes); with an alpha
// name, the alpha JPEG's grey becomes the alpha channel. When nothing could be loaded the
// result is still a defined, opaque black image (at least 1 x 1).
SmartPtr<Image> loadImage(const String& colorName, const String* alphaName, int w = -1, int h = -1);
