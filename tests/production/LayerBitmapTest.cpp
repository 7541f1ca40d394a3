#include "production/LayerBitmap.h"
#include "tests/support/EffectFixture.h"

#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

class LayerBitmapTest : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        writeJpeg("EndScreen", 16, 16, 0xFFFF00FFu);
        // A white mask: every cell's level is the amount itself.
        writeJpeg("einblend1", 16, 16, 0xFFFFFFFFu);
    }
    SmartPtr<LayerBitmap> makeLayer(bool blended)
    {
        SmartPtr<LayerBitmap> layer = new LayerBitmap(mainPart.get());
        layer->init("EndScreen", blended);
        layer->setActive(true);
        return layer;
    }
    // The frame cleared green, then the layer at value v rendered `calls` times in pass 1.
    std::vector<std::uint32_t> frameWith(LayerBitmap& layer, float v, int calls = 1)
    {
        layer.setValue(v);
        startFrame(0xFF00FF00u);
        for (int i = 0; i < calls; ++i)
            layer.render(nullptr, PASS_FRAME);
        return endFrame();
    }
};

} // namespace

TEST_F(LayerBitmapTest, InitMakesTheEffectWithTheMaskAndStartsAtZero)
{
    SmartPtr<LayerBitmap> layer = makeLayer(false);
    ASSERT_NE(layer->getEffect(), nullptr);
    EXPECT_FALSE(layer->isBlended());
    EXPECT_EQ(layer->getValue(), 0.0f);
    EXPECT_EQ(layer->getShown(), 0.0f);
    ASSERT_TRUE(layer->getEffect()->mask);
    EXPECT_EQ(layer->getEffect()->mask->getPixels()[0] & 0xFF, 0xFFu);
    EXPECT_TRUE(makeLayer(true)->isBlended());
}

// Every render call moves the shown amount halfway to the value, in any pass; 0 switches the
// layer off and lets the amount decay while nothing is drawn.
TEST_F(LayerBitmapTest, TheShownAmountFollowsTheValueByHalves)
{
    SmartPtr<LayerBitmap> layer = makeLayer(true);
    layer->setValue(2.0f);
    EXPECT_TRUE(layer->isActive());
    renderer->beginScene();
    for (float shown : {1.0f, 1.5f, 1.75f}) {
        layer->render(nullptr, PASS_LAYER);
        EXPECT_EQ(layer->getShown(), shown);
    }
    layer->setValue(0.0f);
    EXPECT_FALSE(layer->isActive());
    const int from = spy->mark();
    for (float shown : {0.875f, 0.4375f, 0.21875f}) {
        layer->render(nullptr, PASS_FRAME);
        EXPECT_EQ(layer->getShown(), shown);
    }
    EXPECT_FALSE(spy->anything(from));
    renderer->endScene();
}

TEST_F(LayerBitmapTest, DrawsInTheFramePassOnlyWhileOn)
{
    for (bool blended : {true, false}) {
        SmartPtr<LayerBitmap> layer = makeLayer(blended);
        layer->setValue(2.0f);
        EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *layer, {PASS_FRAME})) << blended;
    }
}

// The effect's clock runs only while the layer is on.
TEST_F(LayerBitmapTest, UpdateRunsTheEffectWhileOn)
{
    SmartPtr<LayerBitmap> layer = makeLayer(true);
    layer->setValue(1.0f);
    layer->update(0.25);
    EXPECT_EQ(layer->getEffect()->time, 0.25);
    layer->setValue(0.0f);
    layer->update(0.5);
    EXPECT_EQ(layer->getEffect()->time, 0.25);
}

// Opaque: blending off and locked around the effect's draw (its request to blend is turned
// away), unlocked afterwards and left off; the picture covers the frame.
TEST_F(LayerBitmapTest, TheEndScreenIsLockedOpaqueAndCoversTheFrame)
{
    SmartPtr<LayerBitmap> layer = makeLayer(false);
    layer->setValue(2.0f);
    renderer->beginScene();
    const int from = spy->mark();
    layer->render(nullptr, PASS_FRAME);
    renderer->endScene();
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::STATE_CHANGEABLE, RendererRequest::DRAW_TRIANGLES}),
              (Seq{"lock ALPHABLENDENABLE", "draw", "unlock ALPHABLENDENABLE"}));
    bool refusedBlend = false;
    for (const RendererSpy::Call& call : spy->find(RendererRequest::RENDER_STATE, from))
        refusedBlend |= call.index == RS_ALPHABLENDENABLE && call.value == 1 && call.refused;
    EXPECT_TRUE(refusedBlend);
    EXPECT_EQ(spy->pendingRenderState(RS_ALPHABLENDENABLE), 0u);
    EXPECT_TRUE(renderer->isStateChangeable(RS_ALPHABLENDENABLE));

    const std::vector<std::uint32_t> frame = frameWith(*layer, 2.0f);
    EXPECT_TRUE(pixels::meanNear(frame, width, pixels::Rect{0, 0, width, height}, 255, 0, 255, 3));
}

// Blended (the logo): added to the frame, nothing locked.
TEST_F(LayerBitmapTest, TheLogoIsAddedToTheFrame)
{
    SmartPtr<LayerBitmap> layer = makeLayer(true);
    const int from = spy->mark();
    const std::vector<std::uint32_t> frame = frameWith(*layer, 2.0f);
    EXPECT_TRUE(spy->lockOrder(from).empty());
    EXPECT_TRUE(pixels::meanNear(frame, width, pixels::Rect{0, 0, width, height}, 255, 255, 255, 3));
    // At amount 0.5 (value 1, one call) each cell shows half the picture.
    SmartPtr<LayerBitmap> half = makeLayer(true);
    const std::vector<std::uint32_t> dim = frameWith(*half, 1.0f);
    EXPECT_TRUE(pixels::meanNear(dim, width, pixels::Rect{0, 0, width, height}, 128, 255, 128, 4));
}

// Lighting and fog off, the view identity while the effect draws and put back after it.
TEST_F(LayerBitmapTest, TheViewIsIdentityForTheEffectAndRestored)
{
    SmartPtr<LayerBitmap> layer = makeLayer(true);
    layer->setValue(2.0f);
    renderer->beginScene();
    Matrix camera;
    camera.rotationX(0.7f);
    camera.setTranslation(3.0f, -1.0f, 9.0f);
    renderer->setViewTransform(camera);
    const int from = spy->mark();
    layer->render(nullptr, PASS_FRAME);
    renderer->endScene();
    const std::vector<RendererSpy::Call> views = spy->find(RendererRequest::VIEW_TRANSFORM, from);
    ASSERT_EQ(views.size(), 2u);
    const Matrix identity;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(views[0].matrix.m[r][c], identity.m[r][c]);
            EXPECT_EQ(renderer->getViewTransform().m[r][c], camera.m[r][c]);
        }
    const std::vector<std::pair<int, std::uint32_t>> states = spy->renderStates(from);
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[0], (std::pair<int, std::uint32_t>{RS_LIGHTING, 0u}));
    bool fogOff = false;
    for (const auto& s : states)
        fogOff |= s == std::pair<int, std::uint32_t>{RS_FOGENABLE, 0u};
    EXPECT_TRUE(fogOff);
}
