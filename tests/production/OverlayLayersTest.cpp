// The production's plain overlay layers: the photo (Layer1), the spots (Layer2), the flash
// (Layer3), the pattern (Layer5) and the torn copy (Layer6).
#include "core/Image.h"
#include "core/MathHelpers.h"
#include "core/Vector.h"
#include "production/Layer1.h"
#include "production/Layer2.h"
#include "production/Layer3.h"
#include "production/Layer5.h"
#include "production/Layer6.h"
#include "render/Dot3Texture.h"
#include "scene/mesh/Mesh.h"
#include "scene/mesh/TextureVertexSet.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kGreen = 0xFF00FF00u;

class OverlayLayersTest : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        // The photo: red on its left half, blue on its right, opaque; normals facing the
        // viewer, so the light's lit share is the same wherever it circles.
        writeHalves("FotoLayer1", 0xFFFF0000u, 0xFF0000FFu);
        writeJpeg("AlphaMaskLayer1", 16, 16, 0xFFFFFFFFu);
        writeJpeg("NormalMapLayer1", 512, 512, 0xFF808000u);
        writeJpeg("einblend1", 16, 16, 0xFFFFFFFFu);
    }
    void writeHalves(const std::string& name, std::uint32_t left, std::uint32_t right)
    {
        Image image;
        image.allocate(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                image.getPixels()[y * 64 + x] = x < 32 ? left : right;
        image.saveJPG((dir.path() + name).c_str(), 95);
    }
    template <class L>
    SmartPtr<L> make()
    {
        SmartPtr<L> layer = new L(mainPart.get());
        layer->init();
        layer->setActive(true);
        return layer;
    }
    // The frame cleared green, the layer rendered `calls` times in pass 1 at value v.
    template <class L>
    std::vector<std::uint32_t> frameWith(L& layer, float v, int calls = 1)
    {
        layer.setValue(v);
        startFrame(kGreen);
        for (int i = 0; i < calls; ++i)
            layer.render(nullptr, PASS_FRAME);
        return endFrame();
    }
};

} // namespace

// Each layer's own switch: the photo is off at exactly 2 (fader 10 down) and on just below,
// the others on from the single-precision 1e-7; the spots' value never switches it.
TEST_F(OverlayLayersTest, ValuesSwitchEachLayerAtItsThreshold)
{
    struct Case {
        const char* name;
        float value;
        bool active;
    };
    SmartPtr<Layer1> photo = make<Layer1>();
    SmartPtr<Layer3> flash = make<Layer3>();
    SmartPtr<Layer5> pattern = make<Layer5>();
    SmartPtr<Layer6> torn = make<Layer6>();
    std::map<std::string, std::function<void(float)>> set = {
        {"Layer1", [&](float v) { photo->setValue(v); }}, {"Layer3", [&](float v) { flash->setValue(v); }},
        {"Layer5", [&](float v) { pattern->setValue(v); }}, {"Layer6", [&](float v) { torn->setValue(v); }}};
    std::map<std::string, Layer*> byName = {
        {"Layer1", photo.get()}, {"Layer3", flash.get()}, {"Layer5", pattern.get()}, {"Layer6", torn.get()}};
    for (const Case& c : {Case{"Layer1", 2.0f, false}, Case{"Layer1", 1.9999999f, true}, Case{"Layer1", 0.0f, true},
                          Case{"Layer1", 2.5f, false}, Case{"Layer3", 1e-7f, true}, Case{"Layer3", 9e-8f, false},
                          Case{"Layer3", 0.0f, false}, Case{"Layer5", 1e-7f, true}, Case{"Layer5", 0.0f, false},
                          Case{"Layer6", 1e-7f, true}, Case{"Layer6", 9e-8f, false}}) {
        set[c.name](c.value);
        EXPECT_EQ(byName[c.name]->isActive(), c.active) << c.name << " at " << c.value;
        EXPECT_EQ(byName[c.name]->getValue(), c.value) << c.name;
    }
}

// The spots stay on whatever the value; a level at or below 1e-7 stops the effect itself.
TEST_F(OverlayLayersTest, TheSpotsLayerStaysOnAndItsLevelRunsTheEffect)
{
    SmartPtr<Layer2> spots = make<Layer2>();
    ASSERT_NE(spots->getEffect(), nullptr);
    EXPECT_FALSE(spots->getEffect()->running) << "stopped after init";
    renderer->beginScene();
    struct Case {
        float value;
        bool running;
    };
    // Each from a fresh shown value: one render gives shown = value / 2.
    for (const Case& c : {Case{0.0f, false}, Case{2e-7f, false}, Case{1e-6f, true}, Case{1.0f, true}}) {
        SmartPtr<Layer2> layer = make<Layer2>();
        layer->setValue(c.value);
        EXPECT_TRUE(layer->isActive()) << c.value;
        layer->render(nullptr, PASS_FRAME);
        EXPECT_EQ(layer->getEffect()->level, c.value * 0.5f) << c.value;
        EXPECT_EQ(layer->getEffect()->running, c.running) << c.value;
    }
    // Switched off from outside: a value does not switch it back, nothing reaches the effect.
    spots->setActive(false);
    spots->setValue(1.0f);
    EXPECT_FALSE(spots->isActive());
    const int from = spy->mark();
    spots->render(nullptr, PASS_FRAME);
    EXPECT_FALSE(spy->anything(from));
    EXPECT_EQ(spots->getEffect()->level, 0.0f);
    renderer->endScene();
}

// Value 1 shows 0.5, 0.75, 0.875 over three calls in any pass; the value that switches each
// off then moves the shown value call by call while the layer draws nothing (the spots stay on
// and draw the decaying level).
TEST_F(OverlayLayersTest, EveryLayerSmoothsInEveryCallAndMovesUndrawn)
{
    struct Kind {
        const char* name;
        SmartPtr<Layer> layer;
        std::function<void(float)> setValue;
        float off;
    };
    SmartPtr<Layer1> photo = make<Layer1>();
    SmartPtr<Layer2> spots = make<Layer2>();
    SmartPtr<Layer3> flash = make<Layer3>();
    SmartPtr<Layer5> pattern = make<Layer5>();
    SmartPtr<Layer6> torn = make<Layer6>();
    const std::vector<Kind> kinds = {
        {"Layer1", photo.get(), [&](float v) { photo->setValue(v); }, 2.0f},
        {"Layer2", spots.get(), [&](float v) { spots->setValue(v); }, 0.0f},
        {"Layer3", flash.get(), [&](float v) { flash->setValue(v); }, 0.0f},
        {"Layer5", pattern.get(), [&](float v) { pattern->setValue(v); }, 0.0f},
        {"Layer6", torn.get(), [&](float v) { torn->setValue(v); }, 0.0f},
    };
    renderer->beginScene();
    for (const Kind& kind : kinds) {
        kind.setValue(1.0f);
        const int passes[] = {PASS_LAYER, PASS_GLOW, PASS_SHADOW};
        const float expected[] = {0.5f, 0.75f, 0.875f};
        for (int i = 0; i < 3; ++i) {
            // Passes the layers do not draw in still move the shown value.
            kind.layer->render(nullptr, passes[i]);
            EXPECT_EQ(kind.layer->getShown(), expected[i]) << kind.name;
        }
        kind.setValue(kind.off);
        const bool spotsLayer = kind.layer.get() == spots.get();
        EXPECT_EQ(kind.layer->isActive(), spotsLayer) << kind.name;
        const int from = spy->mark();
        for (int i = 0; i < 3; ++i) {
            const float before = kind.layer->getShown();
            kind.layer->render(nullptr, PASS_FRAME);
            EXPECT_EQ(kind.layer->getShown(), before + (kind.off - before) * 0.5f) << kind.name;
        }
        if (!spotsLayer) {
            EXPECT_FALSE(spy->anything(from)) << kind.name;
        }
    }
    renderer->endScene();
}

// ---------------------------------------------------------------------------------------------
// The photo

// Vertex (i, j) reads mask pixel 21 j + i: level = clamp(blue / 255 - 1 + shown, 0, 1) and
// u = i / 20 - level in both texture layers, v = j / 20, colour white.
TEST_F(OverlayLayersTest, ThePhotoSlidesEachVertexByItsMaskPixel)
{
    SmartPtr<Layer1> photo = make<Layer1>();
    GridDesc layout;
    layout.columns = Layer1::COLUMNS;
    layout.rows = Layer1::ROWS;
    layout.colors = GridDesc::COLOR_PER_VERTEX;
    layout.textureSets = 2;
    SmartPtr<Mesh> grid = GridMesh::build(layout);
    Image mask;
    mask.allocate(21, 21);
    // Every pixel its own blue (and a red and green that must not count).
    for (int k = 0; k < 21 * 21; ++k)
        mask.getPixels()[k] = 0xFFFFFF00u | std::uint32_t((k * 7) % 256);
    struct Case {
        float shown;
    };
    for (float shown : {1.0f, 0.3f, 1.7f}) {
        Layer1::slideCoordinates(*grid, layout, mask, shown);
        for (int j = 0; j <= 20; ++j)
            for (int i = 0; i <= 20; ++i) {
                const int index = GridMesh::vertexIndex(layout, j, i);
                const float m = float((21 * j + i) * 7 % 256) / 255.0f;
                const float level = std::min(std::max(m - 1.0f + shown, 0.0f), 1.0f);
                for (int set = 0; set < 2; ++set) {
                    const float* uv = grid->getTextureVertexSet(set)->getVertex(index).coords;
                    ASSERT_FLOAT_EQ(uv[0], float(i) / 20.0f - level) << i << "," << j << " shown " << shown;
                    ASSERT_FLOAT_EQ(uv[1], float(j) / 20.0f) << i << "," << j;
                }
                const Color& c = grid->getColor(index);
                ASSERT_EQ(c.r + c.g + c.b + c.a, 4.0f);
            }
    }
    // The edge cases of one pixel: full blue at 0.3 gives 0.3, no blue gives 0.
    for (std::uint32_t blue : {0xFFu, 0x00u}) {
        mask.fill(0xFF000000u | blue);
        Layer1::slideCoordinates(*grid, layout, mask, 0.3f);
        EXPECT_FLOAT_EQ(grid->getTextureVertexSet(0)->getVertex(GridMesh::vertexIndex(layout, 4, 5)).coords[0],
                        0.25f - (blue ? 0.3f : 0.0f));
    }
    // The layer's own mask holds one pixel per vertex.
    ASSERT_NE(photo->getMask(), nullptr);
    EXPECT_EQ(photo->getMask()->getWidth(), 21);
    EXPECT_EQ(photo->getMask()->getHeight(), 21);
    EXPECT_EQ(photo->getGrid()->getTextureSetCount(), 2);
    EXPECT_EQ(photo->getGrid()->getVertexCount(), 441);
}

// The light circles with the layer's time, which runs only while the layer is on.
TEST_F(OverlayLayersTest, ThePhotosLightCirclesOnlyWhileOn)
{
    struct Case {
        double t;
        float x, y;
    };
    for (const Case& c : {Case{0.0, 0.0f, 1.0f}, Case{kMathPi / 3.8, 1.0f, 0.0f}, Case{kMathPi / 1.9, 0.0f, -1.0f}}) {
        const Vector d = Layer1::lightDirection(c.t);
        const float s = 1.0f / std::sqrt(2.0f);
        EXPECT_NEAR(d.x, c.x * s, 1e-5f) << c.t;
        EXPECT_NEAR(d.y, c.y * s, 1e-5f) << c.t;
        EXPECT_NEAR(d.z, -s, 1e-5f) << c.t;
    }
    SmartPtr<Layer1> photo = make<Layer1>();
    photo->setValue(2.0f);
    photo->update(0.5);
    EXPECT_EQ(photo->getTime(), 0.0);
    photo->setValue(0.0f);
    photo->update(0.5);
    photo->update(0.25);
    EXPECT_EQ(photo->getTime(), 0.75);
    renderer->beginScene();
    photo->render(nullptr, PASS_FRAME);
    renderer->endScene();
    const Vector expected = Layer1::lightDirection(0.75);
    const Vector& got = photo->getNormalMap()->getLightDirection();
    EXPECT_NEAR(got.x, expected.x, 1e-6f);
    EXPECT_NEAR(got.y, expected.y, 1e-6f);
}

// Value 0 for a few frames: the photo stands undistorted over the whole frame (red left, blue
// right), lit by the normal map's share of the light (normals against the light: 1 / sqrt 2),
// and blended by its alpha (clear in the top half: the frame shows there). Value 1 with a white
// mask slides every vertex a whole photo to the right: the clamped left edge, red, everywhere.
// Value 2 draws nothing.
TEST_F(OverlayLayersTest, ThePhotoStandsUndistortedAtZeroAndSlidesAway)
{
    // Halves in rows: clear at the top, opaque below.
    {
        Image alpha;
        alpha.allocate(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                alpha.getPixels()[y * 64 + x] = y < 32 ? 0xFF000000u : 0xFFFFFFFFu;
        alpha.saveJPG((dir.path() + "AlphaMaskLayer1").c_str(), 95);
    }
    SmartPtr<Layer1> photo = make<Layer1>();
    const double lit = 255.0 / std::sqrt(2.0);
    const pixels::Rect left = pixels::fromFractions(0.1f, 0.6f, 0.4f, 0.9f, width, height);
    const pixels::Rect right = pixels::fromFractions(0.6f, 0.6f, 0.9f, 0.9f, width, height);
    const pixels::Rect top = pixels::fromFractions(0.0f, 0.0f, 1.0f, 0.4f, width, height);
    std::vector<std::uint32_t> frame;
    for (int i = 0; i < 30; ++i)
        frame = frameWith(*photo, 0.0f);
    EXPECT_TRUE(pixels::meanNear(frame, width, left, lit, 0, 0, 8));
    EXPECT_TRUE(pixels::meanNear(frame, width, right, 0, 0, lit, 8));
    EXPECT_TRUE(pixels::meanNear(frame, width, top, 0, 255, 0, 3));
    EXPECT_TRUE(effectChecks::restored(renderer, true));
    for (int i = 0; i < 30; ++i)
        frame = frameWith(*photo, 1.0f);
    EXPECT_TRUE(pixels::meanNear(frame, width, left, lit, 0, 0, 8));
    EXPECT_TRUE(pixels::meanNear(frame, width, right, lit, 0, 0, 8));
    frame = frameWith(*photo, 2.0f);
    EXPECT_TRUE(pixels::meanNear(frame, width, right, 0, 255, 0, 2));
}

// ---------------------------------------------------------------------------------------------
// The flash

// Value 1: after n pass-1 renders the frame over black is at least 1 - 0.5^n of white.
TEST_F(OverlayLayersTest, TheFlashAddsItsShownGreyOverTheFrame)
{
    SmartPtr<Layer3> flash = make<Layer3>();
    const pixels::Rect whole{0, 0, width, height};
    flash->setValue(1.0f);
    for (int n = 1; n <= 4; ++n) {
        startFrame(0xFF000000u);
        flash->render(nullptr, PASS_FRAME);
        const std::vector<std::uint32_t> frame = endFrame();
        const double grey = 255.0 * (1.0 - std::pow(0.5, n));
        EXPECT_TRUE(pixels::meanNear(frame, width, whole, grey, grey, grey, 1.5)) << n;
    }
    EXPECT_TRUE(effectChecks::restored(renderer, false));
    // Added, not laid over: green stays full and red and blue rise.
    const std::vector<std::uint32_t> frame = frameWith(*flash, 1.0f);
    const double grey = 255.0 * (1.0 - std::pow(0.5, 5));
    EXPECT_TRUE(pixels::meanNear(frame, width, whole, grey, 255, grey, 1.5));
}

// ---------------------------------------------------------------------------------------------
// The pattern

TEST_F(OverlayLayersTest, ThePatternIsZeroAtTheCentreAndItsAlphaTestFollowsTheShownValue)
{
    EXPECT_EQ(Layer5::patternAt(256, 256), 0);
    EXPECT_GT(Layer5::patternAt(0, 0), 0);
    struct Case {
        float shown;
        int function;
        int reference;
    };
    const std::vector<Case> cases = {{0.0f, CMP_LESSEQUAL, 0},    {0.49f, CMP_LESSEQUAL, 62}, {0.4999f, CMP_LESSEQUAL, 63},
                                     {0.5f, CMP_GREATER, 0},      {0.75f, CMP_GREATER, 63},   {1.0f, CMP_GREATER, 127}};
    for (const Case& c : cases) {
        const Layer5::AlphaTest test = Layer5::alphaTest(c.shown);
        EXPECT_EQ(test.function, c.function) << c.shown;
        EXPECT_EQ(test.reference, c.reference) << c.shown;
    }
    SmartPtr<Layer5> pattern = make<Layer5>();
    ASSERT_EQ(pattern->getPattern().getSize(), 512 * 512);
    EXPECT_EQ(pattern->getPattern()[256 * 512 + 256], 0);
    EXPECT_EQ(pattern->getPattern()[3 * 512 + 7], Layer5::patternAt(7, 3));
    // The texture: grey 0.55 everywhere, the pattern as its alpha.
    const std::uint32_t centre = pattern->getPatternTexture()->getImage(0)->getPixels()[256 * 512 + 256];
    EXPECT_EQ(centre, 0x008C8C8Cu);
    // The drawn states: the value converges on its shown value, the states follow.
    for (float v : {0.4f, 0.6f}) {
        pattern->setValue(v);
        renderer->beginScene();
        for (int i = 0; i < 40; ++i)
            pattern->render(nullptr, PASS_LAYER);
        const int from = spy->mark();
        pattern->render(nullptr, PASS_FRAME);
        renderer->endScene();
        const Layer5::AlphaTest test = Layer5::alphaTest(pattern->getShown());
        EXPECT_NEAR(pattern->getShown(), v, 1e-6f);
        const auto states = spy->renderStates(from);
        auto last = [&](int state) {
            std::uint32_t value = ~0u;
            for (const auto& s : states)
                if (s.first == state)
                    value = s.second;
            return value;
        };
        EXPECT_EQ(last(RS_ALPHAREF), std::uint32_t(test.reference)) << v;
        EXPECT_EQ(last(RS_ALPHAFUNC), std::uint32_t(test.function)) << v;
        EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), Layer5::COPIES) << v;
        EXPECT_TRUE(effectChecks::restored(renderer, false));
        EXPECT_EQ(spy->pendingRenderState(RS_ALPHATESTENABLE), 0u);
    }
}

// The five copies grow by 0.2 each and sway with the time.
TEST_F(OverlayLayersTest, ThePatternCopiesGrowAndSway)
{
    const Matrix identity;
    for (int i = 0; i < Layer5::COPIES; ++i) {
        const Matrix m = Layer5::copyMatrix(i, 0.0f, identity);
        // Row vectors: the unit x (row 0) grows by the copy's scale, whatever the rotation.
        const float length = std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2]);
        EXPECT_NEAR(length, 1.0f + 0.2f * float(i), 1e-5f) << i;
    }
    const Matrix a = Layer5::copyMatrix(0, 0.0f, identity);
    const Matrix b = Layer5::copyMatrix(0, 1.0f, identity);
    EXPECT_NE(a.m[2][0], b.m[2][0]);
}

// ---------------------------------------------------------------------------------------------
// The torn copy

TEST_F(OverlayLayersTest, TheTornCopyShiftsEveryVertexRightByAtMostItsJitter)
{
    GridDesc layout;
    layout.columns = Layer6::COLUMNS;
    layout.rows = Layer6::ROWS;
    layout.colors = GridDesc::COLOR_PER_VERTEX;
    SmartPtr<Mesh> grid = GridMesh::build(layout);
    Layer6::tearCoordinates(*grid, layout, 0.25f);
    int moved = 0;
    float first = 0.0f;
    for (int j = 0; j <= layout.rows; ++j)
        for (int i = 0; i <= layout.columns; ++i) {
            const int index = GridMesh::vertexIndex(layout, j, i);
            const float* uv = grid->getTextureVertexSet(0)->getVertex(index).coords;
            const float base = float(i) / 2.0f;
            ASSERT_LE(uv[0], base) << i << "," << j;
            ASSERT_GE(uv[0], base - 20.0f / 256.0f) << i << "," << j;
            ASSERT_EQ(uv[1], float(j) / 64.0f);
            if (index == 0)
                first = uv[0];
            else if (uv[0] - base != first)
                ++moved;
            const Color& c = grid->getColor(index);
            ASSERT_EQ(c.r, 0.25f);
            ASSERT_EQ(c.b, 0.25f);
            ASSERT_EQ(c.a, 1.0f);
        }
    EXPECT_GT(moved, 100) << "a fresh jitter per vertex";
}

// Pass 1 re-renders the production once with the layers' pass into its own target and adds
// it; pass 16 and the other passes draw nothing, so the copy never shows inside itself.
TEST_F(OverlayLayersTest, TheTornCopyRerendersOnlyInTheFramesPass)
{
    SmartPtr<Layer6> torn = make<Layer6>();
    torn->setValue(1.0f);
    spy->name(torn.get(), "torn");
    spy->name(torn->getSceneTarget(), "copy");
    renderer->beginScene();
    for (int pass = 2; pass <= 32; pass *= 2) {
        const int from = spy->mark();
        torn->render(nullptr, pass);
        EXPECT_FALSE(spy->anything(from)) << pass;
    }
    EXPECT_TRUE(mainPart->received().empty());
    const int from = spy->mark();
    torn->render(nullptr, PASS_FRAME);
    renderer->endScene();
    ASSERT_EQ(mainPart->received().size(), 1u);
    EXPECT_EQ(mainPart->received()[0].requester, torn.get());
    EXPECT_EQ(mainPart->received()[0].pass, PASS_LAYER);
    const std::vector<std::string> shape = spy->targetSequence(from);
    EXPECT_NE(std::find(shape.begin(), shape.end(), "setTarget copy"), shape.end());
    EXPECT_NE(std::find(shape.begin(), shape.end(), "render torn 16"), shape.end());
    const std::vector<std::string> textures = spy->sequence(from, -1, {RendererRequest::SET_TEXTURE});
    EXPECT_NE(std::find(textures.begin(), textures.end(), "setTexture 0 copy"), textures.end());
    EXPECT_TRUE(effectChecks::restored(renderer, true));
}
