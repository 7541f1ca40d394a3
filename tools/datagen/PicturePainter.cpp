/*
 * Every method writes straight into the engine Image it holds by reference, row by row, at index j
 * * width + i. Fills and gradients set pixels outright, while rings and noise read back what is
 * already there, so those blending passes go after the base. Colours are packed 32-bit words with
 * 8 bits per channel: rgb packs opaque ones and mix blends all four bytes. Noise comes from a
 * seeded linear congruential step, so the same calls always give the same pixels.
 */
#include "tools/datagen/PicturePainter.h"

#include "core/Image.h"

#include <algorithm>
#include <cmath>

namespace {

// Shift 0 is blue, 8 green, 16 red and 24 alpha for 0xAARRGGBB.
int channel(std::uint32_t color, int shift)
{
    return static_cast<int>((color >> shift) & 0xFF);
}

int clampByte(int v)
{
    return std::min(255, std::max(0, v));
}

} // namespace

// Channels are clamped before packing, so out-of-range inputs saturate instead of spilling into
// the next byte, and alpha is always 0xFF.
std::uint32_t PicturePainter::rgb(int r, int g, int b)
{
    return 0xFF000000u | static_cast<std::uint32_t>(clampByte(r)) << 16 | static_cast<std::uint32_t>(clampByte(g)) << 8 |
        static_cast<std::uint32_t>(clampByte(b));
}

std::uint32_t PicturePainter::mix(std::uint32_t a, std::uint32_t b, double t)
{
    std::uint32_t out = 0;
    // Alpha is blended too, so mixing two opaque colours stays opaque. Example: black and white at
    // t = 0.5 give lround(127.5) = 128 per channel, 0xFF808080.
    for (int shift = 0; shift < 32; shift += 8) {
        const int from = channel(a, shift);
        const int to = channel(b, shift);
        const int v = clampByte(static_cast<int>(std::lround(from + (to - from) * t)));
        out |= static_cast<std::uint32_t>(v) << shift;
    }
    return out;
}

void PicturePainter::fill(std::uint32_t color)
{
    fillRect(0, 0, image.getWidth(), image.getHeight(), color);
}

void PicturePainter::fillRect(int x, int y, int w, int h, std::uint32_t color)
{
    // The rectangle is clipped to the image, so it may overhang or start at negative coordinates;
    // a width or height of zero or less draws nothing.
    const int x0 = std::max(0, x);
    const int y0 = std::max(0, y);
    const int x1 = std::min(image.getWidth(), x + w);
    const int y1 = std::min(image.getHeight(), y + h);
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i)
            image.getPixels()[j * image.getWidth() + i] = color;
}

void PicturePainter::verticalGradient(std::uint32_t top, std::uint32_t bottom)
{
    const int h = image.getHeight();
    // Row j uses t = j / (h - 1), so the first row is exactly top and the last exactly bottom; a
    // one-row image takes t = 0 rather than dividing by zero.
    for (int j = 0; j < h; ++j)
        fillRect(0, j, image.getWidth(), 1, mix(top, bottom, h > 1 ? double(j) / (h - 1) : 0.0));
}

void PicturePainter::horizontalGradient(std::uint32_t left, std::uint32_t right)
{
    const int w = image.getWidth();
    for (int i = 0; i < w; ++i)
        fillRect(i, 0, 1, image.getHeight(), mix(left, right, w > 1 ? double(i) / (w - 1) : 0.0));
}

void PicturePainter::rings(double cx, double cy, double spacing, std::uint32_t color, double strength)
{
    std::uint32_t* pixels = image.getPixels();
    for (int j = 0; j < image.getHeight(); ++j) {
        for (int i = 0; i < image.getWidth(); ++i) {
            // Distance is measured from the pixel centre. The crest is 1 at multiples of spacing
            // and 0 halfway; squaring narrows each ring. Example: spacing 8 and d = 4 give cos(pi)
            // = -1, crest 0, so the pixel stays unchanged.
            const double d = std::hypot(i + 0.5 - cx, j + 0.5 - cy);
            const double crest = 0.5 + 0.5 * std::cos(2.0 * M_PI * d / spacing);
            std::uint32_t& p = pixels[j * image.getWidth() + i];
            p = mix(p, color, strength * crest * crest);
        }
    }
}

void PicturePainter::checker(int size, std::uint32_t first, std::uint32_t second)
{
    for (int j = 0; j < image.getHeight(); ++j)
        for (int i = 0; i < image.getWidth(); ++i)
            image.getPixels()[j * image.getWidth() + i] = ((i / size + j / size) % 2 == 0) ? first : second;
}

void PicturePainter::noise(std::uint32_t seed, int amount)
{
    std::uint32_t state = seed;
    std::uint32_t* pixels = image.getPixels();
    const int count = image.getWidth() * image.getHeight();
    for (int k = 0; k < count; ++k) {
        std::uint32_t p = pixels[k];
        std::uint32_t out = p & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            state = state * 1664525u + 1013904223u;
            // One step per colour channel, blue first; alpha is copied. The high state bits modulo
            // 2 * amount + 1 give -amount..+amount: amount 3 gives modulus 7, grain -3..3.
            const int grain = static_cast<int>((state >> 16) % static_cast<std::uint32_t>(2 * amount + 1)) - amount;
            out |= static_cast<std::uint32_t>(clampByte(channel(p, shift) + grain)) << shift;
        }
        pixels[k] = out;
    }
}

void PicturePainter::radialTint(double (*level)(double radius), std::uint32_t color)
{
    const int w = image.getWidth();
    const int h = image.getHeight();
    const double halfW = w / 2.0;
    const double halfH = h / 2.0;
    const auto scaled = [](double v, std::uint32_t channel) {
        return v <= 0.0 ? 0 : v >= 1.0 ? int(channel) : static_cast<int>(v * double(channel) + 0.5);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance is in half sides: 0 at the centre, 1 at mid-edge, about 1.41 at the
            // corners. The colour's alpha is not used: rgb makes every result opaque.
            const double dx = (x + 0.5 - halfW) / halfW;
            const double dy = (y + 0.5 - halfH) / halfH;
            const double v = level(std::sqrt(dx * dx + dy * dy));
            image.getPixels()[y * w + x] =
                rgb(scaled(v, (color >> 16) & 255u), scaled(v, (color >> 8) & 255u), scaled(v, color & 255u));
        }
}
