/*
 * Tests the layer drawer by drawing over a frame cleared to grey 96, with an 8 x 8 white picture
 * as its texture, and comparing mean pixel levels over regions of the result. SetUp builds the
 * drawer on the fixture's main part, initialises it, gives it the texture and makes it active.
 * drawn() then starts a frame, renders one pass and returns the pixels. Other tests check which
 * passes it draws in, that renderer state is put back after a render, and the static corner and
 * colour helpers.
 */
#include "remix/RemixLayers.h"
#include "render/RenderPass.h"
#include "tests/support/EffectFixture.h"

#include <vector>

namespace {

// The rectangle drawer over a frame of grey level 96 with a white picture.
class RemixLayersTest : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        writeJpeg("white", 8, 8, 0xFFFFFFFFu);
        layers = new RemixLayers(mainPart.get());
        layers->init();
        layers->setTexture(textures.getTexture("white"));
        layers->setActive(true);
    }
    std::vector<std::uint32_t> drawn(int pass = PASS_FRAME)
    {
        // 0x60 in each channel is the level 96 that the expected means use as the background.
        startFrame(0xFF606060u);
        layers->render(nullptr, pass);
        return endFrame();
    }
    // The whole frame as a pixel rectangle, from fractions 0 to 1 on both axes.
    pixels::Rect all() const { return pixels::fromFractions(0.0f, 0.0f, 1.0f, 1.0f, width, height); }

    SmartPtr<RemixLayers> layers;
};

} // namespace

TEST_F(RemixLayersTest, StartsWhiteOpaqueOverTheUnitQuad)
{
    RemixLayers fresh(mainPart.get());
    EXPECT_EQ(fresh.alpha, 1.0f);
    EXPECT_EQ(fresh.red + fresh.green + fresh.blue, 3.0f);
    EXPECT_EQ(fresh.x, 0.0f);
    EXPECT_EQ(fresh.y, 0.0f);
    EXPECT_EQ(fresh.width, 1.0f);
    EXPECT_EQ(fresh.height, 1.0f);
    EXPECT_EQ(fresh.technique, 0);
    // drawn() renders the fixture's layers, not fresh; both start from the same defaults, so the
    // whole frame comes out white within 2.
    EXPECT_TRUE(pixels::meanNear(drawn(), width, all(), 255, 255, 255, 2));
}

TEST_F(RemixLayersTest, TheThreeTechniquesBlendAddAndMultiply)
{
    struct Case {
        int technique;
        double level;
    };
    // Half alpha over 96: blended 0.5 x 255 + 0.5 x 96; added 96 + 0.5 x 255 (premultiplied);
    // multiplied 96 x 0.5 (premultiplied white).
    const Case cases[] = {{0, 175.5}, {1, 223.5}, {2, 48.0}, {3, 96.0}};
    layers->alpha = 0.5f;
    // Technique 3 is none of the three, so its expected level is the untouched background 96.
    for (const Case& c : cases) {
        layers->technique = c.technique;
        EXPECT_TRUE(pixels::meanNear(drawn(), width, all(), c.level, c.level, c.level, 3)) << c.technique;
        // Renderer state is checked after every technique, including the one that draws nothing.
        EXPECT_TRUE(effectChecks::restored(renderer, true)) << c.technique;
    }
}

TEST_F(RemixLayersTest, YGrowsDownward)
{
    layers->x = 0.5f;
    layers->y = 0.5f;
    layers->width = 0.5f;
    layers->height = 0.5f;
    const std::vector<std::uint32_t> image = drawn();
    // With x, y, width and height all 0.5, the white fills the lower right quarter, because y
    // fractions grow down the image.
    const pixels::Rect bottomRight = pixels::fromFractions(0.5f, 0.5f, 1.0f, 1.0f, width, height);
    // grown(-1) shrinks each rectangle by a pixel, which keeps the partly covered edge rows out of
    // the means.
    EXPECT_TRUE(pixels::meanNear(image, width, bottomRight.grown(-1), 255, 255, 255, 2));
    EXPECT_TRUE(pixels::meanNear(image, width, pixels::fromFractions(0.0f, 0.0f, 1.0f, 0.5f, width, height).grown(-1),
                                 96, 96, 96, 2));
    EXPECT_TRUE(pixels::meanNear(image, width, pixels::fromFractions(0.0f, 0.5f, 0.5f, 1.0f, width, height).grown(-1),
                                 96, 96, 96, 2));
}

TEST_F(RemixLayersTest, DrawsInTheFrameWaterGlowAndLayerPassesWhileActive)
{
    // The drawer must draw in exactly these four passes while active, and in none once inactive.
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *layers, {PASS_FRAME | PASS_WATER | PASS_GLOW | PASS_LAYER}));
    layers->setActive(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *layers, {0}));
}

TEST_F(RemixLayersTest, PutsBackTheViewTheClippingAndTheFrustumEvenForAnUnknownTechnique)
{
    // Technique 0 draws triangles and technique 3 draws none; both must leave the view, clipping
    // and frustum as they found them.
    for (int technique : {0, 3}) {
        layers->technique = technique;
        renderer->beginScene();
        Matrix camera;
        camera.setTranslation(1.0f, 2.0f, 3.0f);
        renderer->setViewTransform(camera);
        Matrix global;
        global.setTranslation(0.0f, 0.0f, 7.0f);
        renderer->setGlobalViewTransform(global);
        // Non-default flip and clip values make it visible whether the render puts them back.
        renderer->viewFlipY = true;
        renderer->setRenderState(RS_CLIPPLANEENABLE, 3);
        const Frustum frustum(-2.0f, -1.0f, 2.0f, 1.0f, 0.5f, 300.0f, false);
        renderer->setFrustum(frustum);
        const int from = spy->mark();
        layers->render(nullptr, PASS_FRAME);
        EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from) > 0, technique == 0) << technique;
        EXPECT_TRUE(renderer->getViewTransform().equals(camera));
        EXPECT_TRUE(renderer->getGlobalViewTransform().equals(global));
        EXPECT_TRUE(renderer->viewFlipY);
        EXPECT_EQ(renderer->getRenderState(RS_CLIPPLANEENABLE), 3u);
        EXPECT_EQ(renderer->getFrustum().getLeft(), -2.0f);
        EXPECT_EQ(renderer->getFrustum().getFar(), 300.0f);
        // Texture stage 0 is expected to end with wrap addressing and a linear mip filter.
        EXPECT_EQ(renderer->getTextureState(0, TSS_ADDRESSU), uint32_t(TADDRESS_WRAP));
        EXPECT_EQ(renderer->getTextureState(0, TSS_MIPFILTER), uint32_t(TEXF_LINEAR));
        EXPECT_TRUE(effectChecks::restored(renderer, true));
        renderer->viewFlipY = false;
        renderer->endScene();
    }
}

TEST_F(RemixLayersTest, CornersAndColorsFollowThePlacementAndTheTechnique)
{
    float c[4][2];
    RemixLayers::corners(0.25f, 0.1f, 0.5f, 0.2f, c);
    const float expected[4][2] = {{-0.25f, 0.4f}, {0.25f, 0.4f}, {0.25f, 0.2f}, {-0.25f, 0.2f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(c[k][0], expected[k][0]) << k;
        EXPECT_FLOAT_EQ(c[k][1], expected[k][1]) << k;
    }
    // Technique 0 keeps the colour as given; techniques 1 and 2 premultiply it by alpha. For
    // example, green 0.5 becomes 0.25, while alpha stays 0.5 in all three.
    for (int technique : {0, 1, 2}) {
        const Color color = RemixLayers::vertexColor(technique, 1.0f, 0.5f, 0.2f, 0.5f);
        const float k = technique == 0 ? 1.0f : 0.5f;
        EXPECT_FLOAT_EQ(color.r, 1.0f * k) << technique;
        EXPECT_FLOAT_EQ(color.g, 0.5f * k) << technique;
        EXPECT_FLOAT_EQ(color.b, 0.2f * k) << technique;
        EXPECT_FLOAT_EQ(color.a, 0.5f) << technique;
    }
}
