// One bright texel through the whole glow (source, horizontal, vertical, composite), against
// where the glow's sample coordinates put its light on a device whose pixel centres lie at
// integer positions while texel centres lie at half-integers: every full-target quad then
// reads at texel corners. The model below computes each stage on the processor from those
// rules; the targets read back must match it level by level, and the halo of an emissive
// square at three screen sizes must reach as far each way as the model says.
#include "effects/Glow.h"
#include "tests/support/EffectFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The screen frustum scales x and y by 2.003: the quad's half side 0.5 reaches 1.0015.
constexpr double kQuadReach = 1.0015;
constexpr int kGlowSide = 128;

// A picture of levels 0..1, rows top-down.
struct GlowLevels {
    int w = 0, h = 0;
    std::vector<double> v;
    GlowLevels(int width, int height) : w(width), h(height), v(size_t(width) * size_t(height), 0.0) {}
    double& at(int x, int y) { return v[size_t(y) * size_t(w) + size_t(x)]; }
    double get(int x, int y) const { return v[size_t(y) * size_t(w) + size_t(x)]; }
};

// The rules of one device: where a pixel's centre lies (0: at the integer position, the
// pixel-centre rule the device emulates; 0.5: halfway, as texel centres do), and the glow's
// sampling.
struct GlowModel {
    double centre = 0.0;

    // The quad's texture coordinate (0..1 across it) at pixel x of a target `side` wide.
    double across(int x, int side) const
    {
        const double ndc = 2.0 * (double(x) + centre) / double(side) - 1.0;
        return (ndc / kQuadReach + 1.0) * 0.5;
    }
    // Bilinear read with texel centres at (i + 0.5) / side; outside the picture black when
    // `border`, else repeated.
    static double read(const GlowLevels& p, double u, double v, bool border)
    {
        const double x = u * p.w - 0.5, y = v * p.h - 0.5;
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        auto texel = [&](int tx, int ty) {
            if (border && (tx < 0 || ty < 0 || tx >= p.w || ty >= p.h))
                return 0.0;
            return p.get(((tx % p.w) + p.w) % p.w, ((ty % p.h) + p.h) % p.h);
        };
        return (1 - fy) * ((1 - fx) * texel(x0, y0) + fx * texel(x0 + 1, y0)) +
               fy * ((1 - fx) * texel(x0, y0 + 1) + fx * texel(x0 + 1, y0 + 1));
    }

    // The four samples of a blur draw sit at u + shift, u + shift / 2, u, u - shift / 2.
    static double displacement(int set, double shift) { return shift * (1.0 - 0.5 * set); }

    // Horizontal: one draw, four samples along u, each weighed by alpha.
    GlowLevels horizontal(const GlowLevels& source, double shift, double alpha) const
    {
        GlowLevels out(kGlowSide, kGlowSide);
        for (int y = 0; y < kGlowSide; ++y)
            for (int x = 0; x < kGlowSide; ++x) {
                double sum = 0.0;
                for (int set = 0; set < 4; ++set)
                    sum += read(source, across(x, kGlowSide) + displacement(set, shift), across(y, kGlowSide), true);
                out.at(x, y) = std::min(1.0, quantized(alpha * sum));
            }
        return out;
    }
    // Vertical: four draws added up; in draw d the sets up to d sample along v, the later ones
    // still along u.
    GlowLevels vertical(const GlowLevels& blurred, double shift, double alpha) const
    {
        GlowLevels out(kGlowSide, kGlowSide);
        for (int draw = 0; draw < 4; ++draw)
            for (int y = 0; y < kGlowSide; ++y)
                for (int x = 0; x < kGlowSide; ++x) {
                    double sum = 0.0;
                    for (int set = 0; set < 4; ++set) {
                        const double d = displacement(set, shift);
                        sum += set <= draw ? read(blurred, across(x, kGlowSide), across(y, kGlowSide) + d, true)
                                           : read(blurred, across(x, kGlowSide) + d, across(y, kGlowSide), true);
                    }
                    out.at(x, y) = std::min(1.0, quantized(out.at(x, y) + quantized(alpha * sum)));
                }
        return out;
    }
    // The blur stretched over the frame (repeated addressing, the renderer's default).
    GlowLevels composite(const GlowLevels& blurred, int width, int height) const
    {
        GlowLevels out(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.at(x, y) = quantized(read(blurred, across(x, width), across(y, height), false));
        return out;
    }
    // A stage of the glow is an 8-bit target.
    static double quantized(double level) { return std::round(std::min(1.0, level) * 255.0) / 255.0; }
};

// The middle (weighted by level) of the light, relative to a point, in pixels.
struct GlowSpread {
    double x = 0.0, y = 0.0;
};

GlowSpread spreadOf(const GlowLevels& p, double fromX, double fromY)
{
    GlowSpread s;
    double sum = 0.0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const double v = p.get(x, y);
            sum += v;
            s.x += v * x;
            s.y += v * y;
        }
    s.x = s.x / sum - fromX;
    s.y = s.y / sum - fromY;
    return s;
}

GlowLevels levelsOf(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    GlowLevels out(width, height);
    for (int i = 0; i < width * height; ++i)
        out.v[size_t(i)] = double(pixels::channel(pixels[size_t(i)], 16)) / 255.0;
    return out;
}

GlowLevels levelsOf(RenderTarget& target)
{
    SmartPtr<Image> image = target.getImage(0);
    std::vector<std::uint32_t> pixels(image->getPixels(), image->getPixels() + image->getWidth() * image->getHeight());
    return levelsOf(pixels, image->getWidth(), image->getHeight());
}

// The largest difference in levels (0..255) between two pictures.
double largestDifference(const GlowLevels& a, const GlowLevels& b)
{
    double most = 0.0;
    for (size_t i = 0; i < a.v.size(); ++i)
        most = std::max(most, std::fabs(a.v[i] - b.v[i]) * 255.0);
    return most;
}

class GlowTexelPathTest : public EffectFixture {
protected:
    // The frame with the glow over black, the marker drawn as it asks (the frame, the glow
    // sources or both).
    std::vector<std::uint32_t> frameWith(Glow& glow, const FakeMainPart::Marker& marker)
    {
        clearTarget(glow.getSourceTarget());
        mainPart->clearContents();
        mainPart->addMarker(marker);
        mainPart->add(&glow);
        startFrame();
        renderFrame();
        return endFrame();
    }
};

} // namespace

// Texel (60, 70) of the 128 x 128 source: a marker a little smaller than a texel around the
// pixel centre at (60, 70) lights it and nothing else. Each later stage matches the model of
// the device's rules within a few levels (the filter's weights are rounded), and differs from
// the same samples read at pixel centres halfway between integers by far more. The samples
// alone put the halo's middle 0.45 texel left of the glowing texel and 0.77 above it; each of
// the three full-target draws moves the light half a texel right and down, so it lands 1.1
// texels right and 0.9 below. Alpha 0.5 lifts one texel's light well above the targets'
// 8-bit steps without saturating them.
TEST_F(GlowTexelPathTest, OneTexelLandsWhereTheSamplesAndThePixelCentresPutIt)
{
    const int w = 320, h = 240;
    useFrame(w, h);
    SmartPtr<Glow> glow = new Glow(renderer);
    glow->init(10, 0.05f);
    const int tx = 60, ty = 70;
    FakeMainPart::Marker texel;
    texel.passes = PASS_GLOW;
    texel.x0 = (float(tx) - 0.3f) / kGlowSide, texel.x1 = (float(tx) + 0.3f) / kGlowSide;
    texel.y0 = (float(ty) - 0.3f) / kGlowSide, texel.y1 = (float(ty) + 0.3f) / kGlowSide;
    glow->alpha = 0.5f;
    const GlowLevels frame = levelsOf(frameWith(*glow, texel), w, h);

    GlowLevels source(kGlowSide, kGlowSide);
    source.at(tx, ty) = 1.0;
    EXPECT_EQ(largestDifference(levelsOf(*glow->getSourceTarget()), source), 0.0);

    const GlowModel device{0.0}, halfway{0.5};
    const double shift = glow->shift, alpha = glow->alpha;
    const GlowLevels across = device.horizontal(source, shift, alpha);
    const GlowLevels down = device.vertical(across, shift, alpha);
    const GlowLevels over = device.composite(down, w, h);
    EXPECT_LE(largestDifference(levelsOf(*glow->getHorizontalTarget()), across), 3.0);
    EXPECT_LE(largestDifference(levelsOf(*glow->getVerticalTarget()), down), 4.0);
    EXPECT_LE(largestDifference(frame, over), 4.0);

    // The same samples read at pixel centres halfway between integers (texel centres and
    // pixel centres then coincide): the light stays where the samples put it.
    const GlowLevels leaning =
        halfway.composite(halfway.vertical(halfway.horizontal(source, shift, alpha), shift, alpha), w, h);
    EXPECT_GT(largestDifference(frame, leaning), 30.0);

    // The halo's middle against the glowing texel's, in source texels: the samples alone lean
    // left and up; each of the three draws moves the light half a texel right and down.
    const double sx = double(w) / kGlowSide, sy = double(h) / kGlowSide;
    const GlowSpread got = spreadOf(frame, tx * sx, ty * sy);
    const GlowSpread model = spreadOf(over, tx * sx, ty * sy);
    const GlowSpread samplesAlone = spreadOf(leaning, (tx + 0.5) * sx - 0.5, (ty + 0.5) * sy - 0.5);
    EXPECT_NEAR(got.x, model.x, 0.05 * sx);
    EXPECT_NEAR(got.y, model.y, 0.05 * sy);
    EXPECT_LT(samplesAlone.x / sx, -0.3);
    EXPECT_LT(samplesAlone.y / sy, -0.3);
    EXPECT_GT(got.x / sx, 0.8);
    EXPECT_GT(got.y / sy, 0.6);
}

namespace {

// A white square over the middle of a target: the pixels whose centres (at integer positions)
// lie inside x0..x1, y0..y1 (fractions of the target).
GlowLevels glowSquare(int width, int height, double x0, double y0, double x1, double y1)
{
    GlowLevels out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x >= x0 * width && x <= x1 * width && y >= y0 * height && y <= y1 * height)
                out.at(x, y) = 1.0;
    return out;
}

// How far past the square's edges, in pixels, the picture stays at `level` or above along the
// row and the column through the square's middle.
struct GlowReach {
    int left, right, up, down;
};

GlowReach reachOf(const GlowLevels& p, const GlowLevels& square, double level)
{
    const int midY = p.h / 2, midX = p.w / 2;
    int sx0 = p.w, sx1 = -1, sy0 = p.h, sy1 = -1, x0 = p.w, x1 = -1, y0 = p.h, y1 = -1;
    for (int x = 0; x < p.w; ++x) {
        if (square.get(x, midY) > 0.0)
            sx0 = std::min(sx0, x), sx1 = std::max(sx1, x);
        if (p.get(x, midY) >= level)
            x0 = std::min(x0, x), x1 = std::max(x1, x);
    }
    for (int y = 0; y < p.h; ++y) {
        if (square.get(midX, y) > 0.0)
            sy0 = std::min(sy0, y), sy1 = std::max(sy1, y);
        if (p.get(midX, y) >= level)
            y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    return {sx0 - x0, x1 - sx1, sy0 - y0, y1 - sy1};
}

} // namespace

// The emissive square of a 4 x 4 quad 20 units before the application's camera (a sixth of
// the width across, square on the screen), drawn into the frame and for the glow sources:
// with the glow as it is made (alpha 0.2), the halo reaches as far past each edge as the
// device model says, at three screen sizes and two levels (half white, and faintly lit). At
// 640 x 480 and half white that is 1 pixel left, 12 right, 2 up and 8 down; the same samples
// read at halfway pixel centres would reach 11 left, 7 right, 6 up and none down.
TEST_F(GlowTexelPathTest, AnEmissiveSquaresHaloReachesAsTheModelSays)
{
    const struct {
        int w, h;
    } sizes[] = {{640, 480}, {1024, 768}, {1280, 720}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        useFrame(size.w, size.h);
        SmartPtr<Glow> glow = new Glow(renderer);
        glow->init(10, 0.05f);
        const double halfX = 1.0 / 12.0, halfY = halfX * size.w / size.h;
        FakeMainPart::Marker square;
        square.passes = PASS_FRAME | PASS_GLOW;
        square.x0 = float(0.5 - halfX), square.x1 = float(0.5 + halfX);
        square.y0 = float(0.5 - halfY), square.y1 = float(0.5 + halfY);
        const GlowLevels got = levelsOf(frameWith(*glow, square), size.w, size.h);

        const GlowModel device{0.0};
        const GlowLevels source = glowSquare(kGlowSide, kGlowSide, square.x0, square.y0, square.x1, square.y1);
        const GlowLevels sharp = glowSquare(size.w, size.h, square.x0, square.y0, square.x1, square.y1);
        GlowLevels model =
            device.composite(device.vertical(device.horizontal(source, glow->shift, glow->alpha), glow->shift,
                                             glow->alpha),
                             size.w, size.h);
        for (size_t i = 0; i < model.v.size(); ++i)
            model.v[i] = std::min(1.0, model.v[i] + sharp.v[i]);
        EXPECT_LE(largestDifference(got, model), 4.0);
        for (double level : {128.0 / 255.0, 16.0 / 255.0}) {
            SCOPED_TRACE(level * 255.0);
            const GlowReach a = reachOf(got, sharp, level), b = reachOf(model, sharp, level);
            EXPECT_NEAR(a.left, b.left, 1);
            EXPECT_NEAR(a.right, b.right, 1);
            EXPECT_NEAR(a.up, b.up, 1);
            EXPECT_NEAR(a.down, b.down, 1);
        }
    }
}
