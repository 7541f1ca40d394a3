#include "tools/datagen/ReflectionPictures.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kJpegQuality = 92;

// Full-saturation colour of a hue in degrees (0..359) at a brightness of 0..255.
std::uint32_t hueColor(int hue, int value)
{
    hue %= 360;
    const int sector = hue / 60;
    const int rising = value * (hue % 60) / 60;
    const int falling = value - rising;
    switch (sector) {
    case 0: return PicturePainter::rgb(value, rising, 0);
    case 1: return PicturePainter::rgb(falling, value, 0);
    case 2: return PicturePainter::rgb(0, value, rising);
    case 3: return PicturePainter::rgb(0, falling, value);
    case 4: return PicturePainter::rgb(rising, 0, value);
    default: return PicturePainter::rgb(value, 0, falling);
    }
}

void drawCubeFace(Image& image, int set, int face)
{
    static const int hueOffset[] = {0, 20, 40};
    static const int brightness[] = {240, 240, 120};
    image.allocate(128, 128);
    const std::uint32_t top = hueColor(hueOffset[set] + face * 60, brightness[set]);
    PicturePainter(image).verticalGradient(top, PicturePainter::mix(top, 0xFF000000u, 0.45));
}

// A ball lit from the top left: sky above, ground below, a white highlight; black outside.
void drawSphereMap(Image& image)
{
    const int size = 256;
    image.allocate(size, size);
    PicturePainter(image).fill(PicturePainter::rgb(0, 0, 0));
    const double centre = (size - 1) * 0.5;
    const double radius = size * 0.5 - 1.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = (x - centre) / radius;
            const double dy = (y - centre) / radius;
            const double r2 = dx * dx + dy * dy;
            if (r2 > 1.0)
                continue;
            const std::uint32_t sky = PicturePainter::rgb(120, 170, 230);
            const std::uint32_t ground = PicturePainter::rgb(70, 50, 30);
            std::uint32_t c = PicturePainter::mix(sky, ground, (dy + 1.0) * 0.5);
            const double hx = dx + 0.35, hy = dy + 0.4;
            const double glint = std::exp(-(hx * hx + hy * hy) * 12.0);
            c = PicturePainter::mix(c, 0xFFFFFFFFu, glint);
            // Darker towards the rim.
            c = PicturePainter::mix(c, 0xFF000000u, 0.4 * r2 * r2);
            image.getPixels()[y * size + x] = c;
        }
}

void drawTorusStripes(Image& image)
{
    image.allocate(256, 256);
    PicturePainter paint(image);
    // Dark: the torus shows them lit in the glow's source, and the glow adds its blur of that
    // source about two and a half times over the ring, which ran bright stripes into white.
    static const std::uint32_t stripes[4] = {PicturePainter::rgb(86, 58, 22), PicturePainter::rgb(40, 15, 10),
                                             PicturePainter::rgb(92, 78, 44), PicturePainter::rgb(26, 11, 18)};
    // Eight stripes of 32 rows: the picture repeats seamlessly in both directions.
    for (int i = 0; i < 8; ++i)
        paint.fillRect(0, i * 32, 256, 32, stripes[i % 4]);
}

void drawTorusSpecular(Image& image)
{
    // What the torus reflects: under its light (thirteen times white) the lit side shows this
    // picture as it stands, so it keeps to mid-tones: a blue sky down to a pale horizon, dark
    // ground below it, and a soft highlight that stays short of white.
    constexpr int kSide = 256, kHorizon = 140;
    const std::uint32_t skyTop = PicturePainter::rgb(70, 100, 150), skyLow = PicturePainter::rgb(165, 180, 195);
    const std::uint32_t groundHigh = PicturePainter::rgb(95, 75, 55), groundLow = PicturePainter::rgb(35, 28, 24);
    const std::uint32_t highlight = PicturePainter::rgb(245, 240, 225);
    image.allocate(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double below = double(y - kHorizon) / (kSide - kHorizon);
            std::uint32_t c = y < kHorizon ? PicturePainter::mix(skyTop, skyLow, double(y) / kHorizon)
                                           : PicturePainter::mix(groundHigh, groundLow, below);
            const double dx = (x - 96) / 30.0, dy = (y - 70) / 30.0;
            c = PicturePainter::mix(c, highlight, 0.85 * std::exp(-(dx * dx + dy * dy)));
            image.getPixels()[y * kSide + x] = c;
        }
}

void drawUfoDark(Image& image)
{
    image.allocate(128, 128);
    PicturePainter paint(image);
    paint.fill(PicturePainter::rgb(210, 210, 220));
    paint.fillRect(8, 8, 112, 112, PicturePainter::rgb(18, 18, 26));
}

void drawGrid(Image& image, int size, int cell, int line, std::uint32_t background, std::uint32_t lines)
{
    image.allocate(size, size);
    PicturePainter paint(image);
    paint.fill(background);
    for (int i = 0; i < size; i += cell) {
        paint.fillRect(i, 0, line, size, lines);
        paint.fillRect(0, i, size, line, lines);
    }
}

void drawTronicFine(Image& image)
{
    drawGrid(image, 128, 32, 3, PicturePainter::rgb(50, 150, 210), PicturePainter::rgb(190, 250, 255));
}

// "tronic" row by row from the top: an azure sky with a light band along the top and a light
// streak across it, a thin light horizon a little below the middle, then a dark navy ground.
// Red stays at 62 or less everywhere (see drawTronicGrid).
struct TronicStop {
    double v;
    int r, g, b;
};
constexpr TronicStop kTronicRows[] = {
    {0.00, 62, 235, 255}, {0.05, 40, 212, 252}, {0.20, 20, 192, 248}, {0.27, 24, 200, 250},
    {0.30, 62, 238, 255}, {0.33, 62, 238, 255}, {0.36, 20, 190, 247}, {0.57, 12, 170, 240},
    {0.575, 45, 212, 250}, {0.59, 45, 212, 250}, {0.60, 10, 48, 85}, {1.00, 6, 24, 48},
};
// Where the ground starts, as a share of the height.
constexpr double kTronicHorizon = 0.59;

std::uint32_t tronicRow(double v)
{
    const auto color = [](const TronicStop& s) { return PicturePainter::rgb(s.r, s.g, s.b); };
    constexpr int kStops = static_cast<int>(sizeof kTronicRows / sizeof kTronicRows[0]);
    for (int i = 1; i < kStops; ++i)
        if (v < kTronicRows[i].v) {
            const TronicStop &from = kTronicRows[i - 1], &to = kTronicRows[i];
            return PicturePainter::mix(color(from), color(to), (v - from.v) / (to.v - from.v));
        }
    return color(kTronicRows[kStops - 1]);
}

void drawTronicGrid(Image& image)
{
    // An azure sky over a dark ground, under a cyan grid: the cube map reflects the sky where a
    // surface looks up or sideways and the ground where it looks down, so Part11's unlit
    // object (drawn without the glow) reads lit, light where more than half of it reflects the
    // sky, with light streaks along its spikes and dark undersides. The test bench draws the
    // same object under its glow, which adds it again some two and a half times: green and
    // blue run full there, but red, the darkest channel, stays so low (62 at most, 220 or so
    // after the glow) that no pixel of the object turns white; the figure glows cyan, the
    // streaks pale, the ground deep blue.
    constexpr int kSide = 256, kCell = 32, kGroundLine = 2, kSkyLine = 1;
    image.allocate(kSide, kSide);
    PicturePainter paint(image);
    for (int y = 0; y < kSide; ++y)
        paint.fillRect(0, y, kSide, 1, tronicRow((y + 0.5) / kSide));
    const int horizon = static_cast<int>(kTronicHorizon * kSide);
    const std::uint32_t skyLine = PicturePainter::rgb(52, 222, 255), groundLine = PicturePainter::rgb(20, 120, 175);
    for (int i = 0; i < kSide; i += kCell) {
        paint.fillRect(i, 0, kSkyLine, horizon, skyLine);
        paint.fillRect(i, horizon, kGroundLine, kSide - horizon, groundLine);
        if (i < horizon)
            paint.fillRect(0, i, kSide, kSkyLine, skyLine);
        else
            paint.fillRect(0, i, kSide, kGroundLine, groundLine);
    }
}

void drawTunnelChecker(Image& image)
{
    image.allocate(256, 256);
    PicturePainter paint(image);
    paint.fill(PicturePainter::rgb(245, 245, 245));
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            paint.fillRect(16 + col * 56, 16 + row * 56, 56, 56, hueColor((row * 4 + col) * 360 / 16, 200 - 40 * (row % 2)));
    // Perforated: a dark hole of 4 x 4 pixels about every eighth pixel of each row and column.
    // The test bench's relief reads this picture at 32 x 32, one pixel in eight (0, 8, ...),
    // all of them in the holes, and lights its boxes thirteen times: the full colours made
    // a white wall of it. The holes lie on the JPEG's 2 x 2 colour blocks, so the patches'
    // hues do not bleed into them; the cube sets and the cloth keep the checker's colours.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (TunnelHoles::inHole(x) && TunnelHoles::inHole(y)) {
                std::uint32_t& p = image.getPixels()[y * 256 + x];
                p = PicturePainter::mix(PicturePainter::rgb(0, 0, 0), p, TunnelHoles::kLevel);
            }
}

} // namespace

bool writeReflectionCubeFace(const AssetEntry& entry, AssetWriter& out)
{
    const int set = entry.variant / kReflectionFaceCount;
    if (entry.variant < 0 || set > Cubomat2Cube)
        return false;
    Image image;
    drawCubeFace(image, set, entry.variant % kReflectionFaceCount);
    return out.writePicture(image, kJpegQuality);
}

bool writeReflectionPicture(const AssetEntry& entry, AssetWriter& out)
{
    static void (*const painters[])(Image&) = {drawSphereMap, drawTorusStripes, drawTorusSpecular, drawUfoDark,
                                               drawTronicFine, drawTronicGrid, drawTunnelChecker};
    if (entry.variant < 0 || entry.variant >= static_cast<int>(sizeof painters / sizeof painters[0]))
        return false;
    Image image;
    painters[entry.variant](image);
    return out.writePicture(image, kJpegQuality);
}
