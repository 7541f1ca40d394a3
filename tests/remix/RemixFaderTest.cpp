/*
 * Tests a fader that draws a 51 by 51 grid mesh over the frame, darkening each vertex by the
 * summed pull of moving balls and scaling the result by an amount. The fixture clears a 64 by 64
 * source target to one colour and hands it to the fader. `drawn` sets the amount, renders one
 * PASS_FRAME over a black clear and returns the pixels. `expectedBrightness` recomputes a vertex's
 * brightness from the balls, so tests can compare it with the colours the fader wrote into its
 * mesh.
 */
#include "platform/win/MessageQueue.h"
#include "remix/RemixFader.h"
#include "render/RenderPass.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <vector>

namespace {

// The overblend grid over a black frame, showing a target cleared to one colour.
class RemixFaderTest : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        source = renderer->createRenderTarget();
        source->create(64, 64);
        // The test AmountZeroShowsThePictureUnchangedAndOneBlack expects this colour back as 51,
        // 153 and 102 out of 255.
        clearTarget(source.get(), Color(0.2f, 0.6f, 0.4f, 1.0f));
        fader = new RemixFader(renderer);
        fader->init();
        fader->setTexture(source);
    }
    void TearDown() override
    {
        fader = nullptr;
        source = nullptr;
        platform::resetMessageQueue();
        EffectFixture::TearDown();
    }
    std::vector<std::uint32_t> drawn(float amount)
    {
        fader->amount = amount;
        // A black clear makes any pixel the fader leaves dark read 0, which the amount 1 check
        // relies on.
        startFrame(0xFF000000u);
        fader->render(nullptr, PASS_FRAME);
        return endFrame();
    }
    // The brightness a vertex gets from the formula: the pull of every ball summed, at most 1.
    float expectedBrightness(int c, int r) const
    {
        // Columns and rows 0 to 50 map to -0.5 to 0.5, with y flipped so that row 0 is the top:
        // column 50 gives 0.5 and row 50 gives -0.5, matching the last vertex checked in
        // InitBuildsTheGridAndTenBalls.
        const float gx = float(c) / 50.0f - 0.5f;
        const float gy = 0.5f - float(r) / 50.0f;
        float sum = 0.0f;
        for (const LayerBall& b : fader->balls) {
            // The floor of 0.0001 keeps a ball sitting on a vertex from dividing by zero; it
            // counts as if the ball were 0.01 away.
            const float d2 = std::max((b.x - gx) * (b.x - gx) + (b.y - gy) * (b.y - gy), 0.0001f);
            sum += b.strength / d2 / 1000.0f;
        }
        // Capping the sum at 1 keeps the brightness from going below 0.
        return 1.0f - std::min(sum, 1.0f);
    }

    SmartPtr<RenderTarget> source;
    SmartPtr<RemixFader> fader;
};

} // namespace

TEST_F(RemixFaderTest, InitBuildsTheGridAndTenBalls)
{
    // 51 by 51 gives 2601 vertices, and 50 by 50 cells with two triangles each give 5000
    // triangles.
    EXPECT_EQ(fader->gridMesh->getVertexCount(), 51 * 51);
    EXPECT_EQ(fader->gridMesh->getTriangleCount(), 2 * 50 * 50);
    EXPECT_EQ(fader->balls.getSize(), 10);
    EXPECT_EQ(fader->depth, 50.0f);
    // Index 2600 is column 50 of row 50, the bottom right corner, lying at the depth of 50.
    const Vector& last = fader->gridMesh->getVertex(51 * 51 - 1);
    EXPECT_FLOAT_EQ(last.x, 0.5f);
    EXPECT_FLOAT_EQ(last.y, -0.5f);
    EXPECT_EQ(last.z, 50.0f);
    EXPECT_TRUE(fader->isRunning());
}

TEST_F(RemixFaderTest, DrawsOnlyInPassOneOrSixteenExactly)
{
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *fader, {PASS_FRAME | PASS_LAYER}));
    renderer->beginScene();
    const int from = spy->mark();
    // Both pass bits together draw nothing, so the pass has to equal one value rather than merely
    // contain its bit.
    fader->render(nullptr, PASS_FRAME | PASS_LAYER);
    EXPECT_FALSE(spy->anything(from));
    fader->setRunning(false);
    fader->render(nullptr, PASS_FRAME);
    EXPECT_FALSE(spy->anything(from));
    renderer->endScene();
}

TEST_F(RemixFaderTest, AmountZeroShowsThePictureUnchangedAndOneBlack)
{
    const pixels::Rect all = pixels::fromFractions(0.0f, 0.0f, 1.0f, 1.0f, width, height);
    EXPECT_TRUE(pixels::meanNear(drawn(0.0f), width, all, 0.2 * 255, 0.6 * 255, 0.4 * 255, 3));
    EXPECT_TRUE(effectChecks::restored(renderer, true));
    EXPECT_EQ(pixels::brightest(drawn(1.0f), width, all), 0);
}

TEST_F(RemixFaderTest, AboveNineTenthsTheBrightnessFadesToBlack)
{
    fader->time = 3.0;
    drawn(0.95f);
    int compared = 0;
    // Every tenth row and column is sampled, 6 by 6 in all, and the count proves the loop ran.
    for (int r = 0; r <= 50; r += 10) {
        for (int c = 0; c <= 50; c += 10) {
            const Color& color = fader->gridMesh->getColor(51 * r + c);
            EXPECT_NEAR(color.r, expectedBrightness(c, r) * 0.5f, 1e-5f) << c << "," << r;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 36);
}

TEST_F(RemixFaderTest, BallsCircleWithTheClockAndPullByTheAmount)
{
    const LayerBall first = RemixFader::ballAt(0, 7.0, 0.5f);
    EXPECT_FLOAT_EQ(first.x, 0.25f);
    EXPECT_FLOAT_EQ(first.y, 0.25f);
    EXPECT_FLOAT_EQ(first.strength, 10.0f);
    // Ball 2 at t = 10: s = 1, a = 6 x 2 + 2, b = 1 x 2 + 2.
    const LayerBall third = RemixFader::ballAt(2, 10.0, 0.0f);
    EXPECT_NEAR(third.x, (std::sin(4.0) + std::cos(14.0)) * 0.25, 1e-4);
    EXPECT_NEAR(third.y, (std::cos(4.0) + std::sin(14.0)) * 0.25, 1e-4);
    fader->update(0.5);
    EXPECT_EQ(fader->time, 0.5);
}

TEST_F(RemixFaderTest, ABallOnAVertexPullsAsIfAHundredthAway)
{
    fader->balls.clear();
    fader->balls.add(LayerBall{0.0f, 0.0f, 0.05f});
    // Vertex (25, 25) is the centre: d2 = 0.0001, so w = 0.05 / 0.0001 / 1000 = 0.5.
    const RemixFader::GridVertex centre = fader->pulledVertex(25, 25);
    EXPECT_FLOAT_EQ(centre.brightness, 0.5f);
    EXPECT_FLOAT_EQ(centre.u, 0.5f);
    EXPECT_FLOAT_EQ(centre.v, 0.5f);
    // A vertex beside it is pulled toward the ball.
    const RemixFader::GridVertex beside = fader->pulledVertex(30, 25);
    EXPECT_LT(beside.u, 0.6f);
    EXPECT_GT(beside.brightness, 0.5f);
}

TEST_F(RemixFaderTest, AnUnknownModeIsFatalOnEveryFrameItIsDrawn)
{
    // Mode 1 is unknown; two frames must raise two message boxes, not just one.
    fader->mode = 1;
    drawn(0.0f);
    drawn(0.0f);
    int boxes = 0;
    for (const auto& box : capture.boxes())
        boxes += box.text == "RemixFader::render - unknown mode";
    EXPECT_EQ(boxes, 2);
}
