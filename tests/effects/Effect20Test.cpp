/*
 * Tests a fog effect whose render only writes renderer fog states: linear vertex fog with its
 * colour and near and far distances, black in the glow pass, or just fog off when stopped. A
 * fixture records the render states one render requests, in order, and a subclass removes vertex
 * fog from the device profile, where the effect requests nothing at all. A drawn quad then checks
 * the colour the fog blends in.
 */
#include "core/MathHelpers.h"
#include "effects/Effect20.h"
#include "platform/gfx/GfxProfile.h"
#include "tests/support/EffectFixture.h"

#include <utility>
#include <vector>

namespace {

using States = std::vector<std::pair<int, uint32_t>>;

class Effect20Test : public EffectFixture {
protected:
    SmartPtr<Effect20> makeFog()
    {
        SmartPtr<Effect20> fog = new Effect20(renderer);
        fog->init();
        return fog;
    }
    // Collects the states requested between the mark and the end of the scene in request order, so
    // the tests compare the sequence as well as the values.
    States renderedStates(Effect20& fog, int pass)
    {
        renderer->beginScene();
        const int from = spy->mark();
        fog.render(nullptr, pass);
        const States states = spy->renderStates(from);
        renderer->endScene();
        return states;
    }
    // Start and end go to the device as the bit patterns of the floats, hence floatToDWord; 2000
    // and 3000 give the literals in the first expectation of the pass test.
    static States fogStates(uint32_t color, float nearDistance, float farDistance)
    {
        return {{RS_FOGENABLE, 1},
                {RS_FOGCOLOR, color},
                {RS_FOGVERTEXMODE, FOG_LINEAR},
                {RS_RANGEFOGENABLE, 0},
                {RS_FOGSTART, floatToDWord(nearDistance)},
                {RS_FOGEND, floatToDWord(farDistance)}};
    }
};

class NoVertexFogTest : public Effect20Test {
protected:
    void adjustProfile(platform::GfxProfile& profile) override
    {
        // Clearing the vertex-fog raster bit makes the renderer's caps report no vertex fog, as
        // the test asserts first.
        profile.caps.rasterCaps &= ~uint32_t(platform::RasterCapsFogVertex);
    }
};

} // namespace

TEST_F(Effect20Test, ConstructionAndInit)
{
    SmartPtr<Effect20> fog = new Effect20(renderer);
    EXPECT_TRUE(fog->running);
    EXPECT_EQ(fog->renderer, renderer);
    EXPECT_EQ(fog->getColor().getARGB(), 0xFF000000u);
    // Init resets a nonzero clock to 0 and sets the default distances and colour.
    fog->time = 4.0;
    fog->init();
    EXPECT_EQ(fog->time, 0.0);
    EXPECT_EQ(fog->near, 2000.0f);
    EXPECT_EQ(fog->far, 3000.0f);
    const Color c = fog->getColor();
    EXPECT_EQ(c.r, 0.3f);
    EXPECT_EQ(c.g, 0.5f);
    EXPECT_EQ(c.b, 0.6f);
    EXPECT_EQ(c.a, 1.0f);
    fog->setColor(Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(fog->getColor().getARGB(), Color(0.1f, 0.2f, 0.3f, 0.4f).getARGB());
}

// Every pass switches the fog on in this order; the glow-source pass with black fog.
TEST_F(Effect20Test, EveryPassRequestsTheFogInOrderBlackInTheGlowPass)
{
    SmartPtr<Effect20> fog = makeFog();
    // The init colour (0.3, 0.5, 0.6, 1) reaches the device as 0xFF4C7F99, each channel scaled by
    // 255 and truncated: 0.3 gives 76 (0x4C), 0.5 gives 127 (0x7F); mode 3 is the FOG_LINEAR that
    // fogStates uses.
    EXPECT_EQ(renderedStates(*fog, PASS_FRAME),
              (States{{RS_FOGENABLE, 1},
                      {RS_FOGCOLOR, 0xFF4C7F99u},
                      {RS_FOGVERTEXMODE, 3},
                      {RS_RANGEFOGENABLE, 0},
                      {RS_FOGSTART, 0x44FA0000u},
                      {RS_FOGEND, 0x453B8000u}}));
    for (int pass : kRenderPasses) {
        SCOPED_TRACE(pass);
        // In the glow pass the colour is 0, black with zero alpha.
        EXPECT_EQ(renderedStates(*fog, pass), fogStates(pass == PASS_GLOW ? 0u : 0xFF4C7F99u, 2000.0f, 3000.0f));
    }
    // Near beyond far goes to the device as it is.
    fog->setNearFar(100.0f, 5.0f);
    EXPECT_EQ(renderedStates(*fog, PASS_FRAME), fogStates(0xFF4C7F99u, 100.0f, 5.0f));
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *fog, {PASS_FRAME | PASS_WATER | PASS_GLOW | PASS_MIRROR |
                                                                PASS_LAYER | PASS_SHADOW}));
}

TEST_F(Effect20Test, StoppedItOnlySwitchesFogOff)
{
    SmartPtr<Effect20> fog = makeFog();
    fog->setRunning(false);
    // Stopped, every pass still requests one state, fog off, which the last test relies on when it
    // switches fog on by hand.
    for (int pass : kRenderPasses)
        EXPECT_EQ(renderedStates(*fog, pass), (States{{RS_FOGENABLE, 0}})) << pass;
}

TEST_F(NoVertexFogTest, WithoutVertexFogNothingIsRequestedInAnyPass)
{
    ASSERT_FALSE(renderer->getCaps().vertexFog);
    SmartPtr<Effect20> fog = makeFog();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *fog, {0, false}));
    fog->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *fog, {0, false}));
    // The owners still clear with its colour.
    EXPECT_EQ(fog->getColor().getARGB(), 0xFF4C7F99u);
}

// Linear fog from 0 to 100: a white quad 25 away keeps three quarters of its colour and takes a
// quarter of the fog's: red fog gives (255, 191, 191); the glow pass's black fog (191, 191, 191).
TEST_F(Effect20Test, QuadAQuarterIntoTheFogTakesAQuarterOfItsColor)
{
    SmartPtr<Effect20> fog = makeFog();
    // Linear fog from 0 to 100 at distance 25 gives a factor (100 - 25) / 100 = 0.75: each channel
    // becomes 0.75 x 255 + 0.25 x the fog's, so red fog gives 255 in red and 191.25 in green and
    // blue.
    fog->setNearFar(0.0f, 100.0f);
    fog->setColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    SmartPtr<VertexBuffer> quad = makeQuad(-0.25f, -0.25f, 0.25f, 0.25f, 25.0f, 0xFFFFFFFF);
    SmartPtr<IndexBuffer> indices = quadIndices();
    const pixels::Rect middle = pixels::fromFractions(0.4f, 0.4f, 0.6f, 0.6f, width, height);
    struct Case {
        int pass;
        double r, g, b;
    };
    for (const Case c : {Case{PASS_FRAME, 255, 191.25, 191.25}, Case{PASS_GLOW, 191.25, 191.25, 191.25}}) {
        SCOPED_TRACE(c.pass);
        startFrame();
        // Culling is off so the quad draws whatever its winding.
        renderer->setRenderState(RS_CULLMODE, CULL_NONE);
        fog->render(nullptr, c.pass);
        renderer->drawIndexedTriangles(quad, indices, 0, -1);
        const std::vector<uint32_t> picture = endFrame();
        EXPECT_TRUE(pixels::meanNear(picture, width, middle, c.r, c.g, c.b, 1.5));
    }
    // Stopped: the quad as it is.
    fog->setRunning(false);
    startFrame();
    renderer->setRenderState(RS_CULLMODE, CULL_NONE);
    // Fog switched on by hand; the stopped effect's render must switch it off, leaving the quad
    // white.
    renderer->setRenderState(RS_FOGENABLE, 1);
    fog->render(nullptr, PASS_FRAME);
    renderer->drawIndexedTriangles(quad, indices, 0, -1);
    EXPECT_TRUE(pixels::meanNear(endFrame(), width, middle, 255, 255, 255, 0.5));
}
