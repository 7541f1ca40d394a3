/*
 * Tests for the strip distorter: init cuts a quad into one textured strip per image row, each
 * strip's texture window starting at its own random offset, and distort shifts and shades every
 * strip from colours read in that strip's row of an image at three sample columns. The fixture
 * writes a picture before init and names the distorter and its shown target, so spy sequences read
 * as words. Reseeding the engine generator with one seed before drawing numbers and again before
 * the call under test lets a test predict every random value the distorter takes.
 */
#include "core/MathHelpers.h"
#include "effects/GlowDistorter.h"
#include "tests/support/EffectFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

// A picture 4 wide with a known colour in every row and column.
SmartPtr<Image> synthetic(int rows, uint32_t (*pixel)(int row, int column))
{
    // Pixels are stored row by row, so row i, column c is at i * 4 + c.
    SmartPtr<Image> image = new Image();
    image->allocate(4, rows);
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < 4; ++c)
            image->getPixels()[i * 4 + c] = pixel(i, c);
    return image;
}

uint32_t mixed(int i, int c)
{
    // Each channel is its own linear function of row and column, kept in 0..255; row 0, column 3
    // gives red 150, and row 0, column 1 gives blue 90.
    const uint32_t r = uint32_t(i * 3 + c * 50) & 255u, g = uint32_t(i * 5 + c * 70) & 255u,
                   b = uint32_t(i * 7 + c * 90) & 255u;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

class GlowDistorterTest : public EffectFixture {
protected:
    // The picture is written before init, which is given its name.
    SmartPtr<GlowDistorter> makeDistorter(int strips)
    {
        writeJpeg("copper", 256, 64, 0xFF806040u);
        SmartPtr<GlowDistorter> d = new GlowDistorter(renderer);
        d->init(strips, "copper");
        spy->name(d.get(), "distorter");
        spy->name(d->getShownTarget(), "shown");
        return d;
    }
};

} // namespace

TEST_F(GlowDistorterTest, InitCutsTheQuadIntoStripsWithARandomStartEach)
{
    // Same seed twice: init draws one randomUnit per strip in strip order, scaled by 0.1, so
    // starts[i] is strip i's texture start.
    engineSrand(7);
    std::vector<float> starts;
    for (int i = 0; i < 500; ++i)
        starts.push_back(0.1f * randomUnit());
    engineSrand(7);
    SmartPtr<GlowDistorter> d = makeDistorter(500);
    Mesh* mesh = d->getMesh();
    // Four vertices, two triangles and one colour per strip: 500 strips give 2000, 1000 and 500.
    EXPECT_EQ(mesh->getVertexCount(), 2000);
    EXPECT_EQ(mesh->getTriangleCount(), 1000);
    EXPECT_EQ(mesh->getColorCount(), 500);
    EXPECT_EQ(mesh->getTextureSetCount(), 1);
    ASSERT_NE(mesh->getMeshDisplay(), nullptr);
    EXPECT_EQ(d->strips, 500);
    EXPECT_EQ(d->grey, 1.0f);
    EXPECT_EQ(d->image->getWidth(), 256);
    // The image has one row per strip, 500 tall although the written picture is 64 tall.
    EXPECT_EQ(d->image->getHeight(), 500);
    // Nothing before the owner's first write moves the strips.
    EXPECT_EQ(d->amount, 0.0f);
    EXPECT_EQ(d->sampleX0, 0.0f);
    EXPECT_EQ(d->sampleX1, 0.0f);
    EXPECT_EQ(d->sampleX2, 0.0f);
    EXPECT_EQ(d->getFirstTarget()->getWidth(), 512);
    EXPECT_EQ(d->getShownTarget()->getWidth(), 512);
    for (int i : {0, 1, 250, 499}) {
        SCOPED_TRACE(i);
        // Strip 0 lies at the top: y0 = 0.5, y1 = 0.498; strip 499 ends at -0.5.
        const float y0 = -(float(i) / 500.0f - 0.5f), y1 = -(float(i + 1) / 500.0f - 0.5f);
        EXPECT_EQ(mesh->vertices[4 * i].x, -0.5f);
        EXPECT_EQ(mesh->vertices[4 * i].y, y0);
        EXPECT_EQ(mesh->vertices[4 * i + 2].x, 0.5f);
        EXPECT_EQ(mesh->vertices[4 * i + 2].y, y1);
        const TextureVertexSet* coords = mesh->getTextureVertexSet(0);
        EXPECT_EQ(coords->vertices[4 * i].coords[0], starts[size_t(i)]);
        EXPECT_EQ(coords->vertices[4 * i + 1].coords[0], 1.0f + starts[size_t(i)]);
        EXPECT_EQ(coords->vertices[4 * i + 2].coords[1], float(i + 1) / 500.0f);
        // Triangle 2i takes colour i, and the second triangle of a strip starts at its third
        // vertex.
        EXPECT_EQ(mesh->triangles[2 * i].colors[0], i);
        EXPECT_EQ(mesh->triangles[2 * i + 1].vertices[0], 4 * i + 2);
    }
}

// Truncate, then the remainder taken into 0..width - 1: negative positions stay inside.
TEST_F(GlowDistorterTest, SampleColumnsWrapIntoTheImage)
{
    const struct {
        float x;
        int column;
    } table[] = {{0.0f, 0}, {0.3f, 1}, {0.99f, 3}, {1.25f, 1}, {-0.01f, 0}, {-0.3f, 3}, {-1.0f, 0}, {-2.6f, 2}};
    for (const auto& row : table)
        EXPECT_EQ(GlowDistorter::sampleColumn(row.x, 4), row.column) << row.x;
    // A position far out of range and NaN both land on column 0.
    EXPECT_EQ(GlowDistorter::sampleColumn(1e30f, 4), 0);
    EXPECT_EQ(GlowDistorter::sampleColumn(std::nanf(""), 4), 0);
}

// Strip i: offset -(random x blue(i, c2) + red(i, c0) / 255) x amount, grey green(i, c1) / 255,
// one random number per strip in strip order; the vertices back on their rectangle.
TEST_F(GlowDistorterTest, DistortShiftsAndShadesEveryStripFromItsRow)
{
    SmartPtr<GlowDistorter> d = makeDistorter(500);
    d->image = synthetic(500, mixed);
    Mesh* mesh = d->getMesh();
    // Strip 2's first vertex is scrambled, so the check below shows distort rewrites the
    // rectangle.
    mesh->vertices[8].set(9.0f, 9.0f, 9.0f);
    const float x0 = -0.3f, x1 = 0.5f, x2 = 0.3f; // columns 3, 2, 1
    engineSrand(11);
    std::vector<float> random;
    for (int i = 0; i < 500; ++i)
        random.push_back(randomUnit());
    engineSrand(11);
    d->distort(0.4f, x0, x1, x2);
    const TextureVertexSet* coords = mesh->getTextureVertexSet(0);
    for (int i : {0, 2, 137, 499}) {
        SCOPED_TRACE(i);
        // Red comes from column 3, green from 2 and blue from 1; for strip 0 that is 150, 140 and
        // 90.
        const uint32_t red = (mixed(i, 3) >> 16) & 255u, green = (mixed(i, 2) >> 8) & 255u, blue = mixed(i, 1) & 255u;
        const float offset = -(random[size_t(i)] * float(blue) / 255.0f + float(red) / 255.0f) * 0.4f;
        EXPECT_FLOAT_EQ(coords->vertices[4 * i].coords[0], offset);
        EXPECT_FLOAT_EQ(coords->vertices[4 * i + 1].coords[0], offset + 1.0f);
        // Only u moves; the v rows stay i / 500 to (i + 1) / 500.
        EXPECT_EQ(coords->vertices[4 * i].coords[1], float(i) / 500.0f);
        EXPECT_EQ(coords->vertices[4 * i + 3].coords[1], float(i + 1) / 500.0f);
        EXPECT_FLOAT_EQ(mesh->colors[i].r, float(green) / 255.0f);
        EXPECT_FLOAT_EQ(mesh->colors[i].b, float(green) / 255.0f);
        EXPECT_EQ(mesh->colors[i].a, 1.0f);
    }
    EXPECT_EQ(mesh->vertices[8].x, -0.5f);
    EXPECT_EQ(mesh->vertices[8].y, -(2.0f / 500.0f - 0.5f));
}

TEST_F(GlowDistorterTest, DrawsOnlyInOddPassesWithItsStatesAndRestore)
{
    SmartPtr<GlowDistorter> d = makeDistorter(8);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *d, {PASS_FRAME}));
    EXPECT_TRUE(mainPart->received().empty()) << "no scene of its own";
    // Grey 0.5 becomes the texture factor 0x7F7F7F7F, since 0.5 x 255 truncates to 127.
    d->grey = 0.5f;
    renderer->beginScene();
    const int from = spy->mark();
    d->render(nullptr, PASS_FRAME);
    // No target change: the strips draw into whatever target is set, reading the shown target on
    // stage 0.
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TARGET, RendererRequest::SET_TEXTURE,
                                       RendererRequest::DRAW_TRIANGLES}),
              (Seq{"setTexture 0 shown", "draw"}));
    const std::vector<std::pair<int, uint32_t>> states = spy->renderStates(from);
    EXPECT_NE(std::find(states.begin(), states.end(), std::make_pair(int(RS_TEXTUREFACTOR), 0x7F7F7F7Fu)), states.end());
    EXPECT_NE(std::find(states.begin(), states.end(), std::make_pair(int(RS_ALPHABLENDENABLE), 0u)), states.end());
    // Modulate 2x doubles texture times factor, so grey 0.5 leaves the target's colour as it is.
    EXPECT_EQ(spy->pendingTextureState(0, TSS_COLOROP), uint32_t(TOP_MODULATE2X));
    EXPECT_EQ(spy->pendingTextureState(0, TSS_ALPHAARG1), uint32_t(TA_TEXTURE));
    EXPECT_TRUE(effectChecks::restored(renderer, true));
    renderer->endScene();
}

// The shown target, left half one grey and right half another, seen through 8 strips: with
// amount 0 the halves stay where they are and strip i is its grey x 2 x green_i; a red sample
// of 255 and amount 0.25 moves every strip a quarter to the right (the picture wraps).
TEST_F(GlowDistorterTest, StripsShowTheTargetShadedAndShifted)
{
    useFrame(64, 64);
    SmartPtr<GlowDistorter> d = makeDistorter(8);
    SmartPtr<RenderTarget> shown = d->getShownTarget();
    clearTarget(shown.get(), Color(0.25f, 0.25f, 0.25f, 1.0f));
    {
        FakeMainPart::Marker right;
        right.color = Color(0.5f, 0.5f, 0.5f, 1.0f);
        right.x0 = 0.5f;
        renderer->beginScene();
        SmartPtr<RenderTarget> kept = renderer->getTarget();
        renderer->setTarget(shown.get());
        mainPart->drawMarker(right);
        renderer->setTarget(kept.get());
        renderer->endScene();
    }
    const auto green = [](int i) { return 16 + 24 * i; };
    for (float amount : {0.0f, 0.25f}) {
        SCOPED_TRACE(amount);
        // Red 255 in every row makes the shift the full amount; the lambda repeats green(i)
        // because a function pointer cannot capture.
        d->image = synthetic(8, [](int i, int) { return 0xFFFF0000u | uint32_t(16 + 24 * i) << 8; });
        d->amount = amount;
        startFrame();
        d->render(nullptr, PASS_FRAME);
        const std::vector<uint32_t> picture = endFrame();
        // With amount 0.25 the border between the halves moves from 0.5 to 0.75.
        const float edge = 0.5f + amount;
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            // Margins of 0.02 keep each window off the strip borders.
            const float top = float(i) / 8.0f + 0.02f, bottom = float(i + 1) / 8.0f - 0.02f;
            const double shade = 2.0 * green(i) / 255.0;
            // Strip 7 has green 184: shade 1.443 gives dark 92.4 and light 184.7, under the 255
            // clip.
            const double dark = std::min(255.0, 64.0 * shade), light = std::min(255.0, 128.0 * shade);
            EXPECT_TRUE(pixels::meanNear(picture, width,
                                         pixels::fromFractions(edge - 0.45f, top, edge - 0.05f, bottom, width, height),
                                         dark, dark, dark, 3.0));
            // The light window is clamped at the right edge once edge + 0.45 passes 1.
            EXPECT_TRUE(pixels::meanNear(picture, width,
                                         pixels::fromFractions(edge + 0.05f, top, std::min(1.0f, edge + 0.45f), bottom,
                                                               width, height),
                                         light, light, light, 3.0));
        }
    }
}
