#include "tests/support/GfxFixture.h"

using namespace platform;

namespace {

class FillCountTest : public GfxFixture {
protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        diffuseOnly();
        device->setRenderState(RenderStateType::ZEnable, 1);
        device->setRenderState(RenderStateType::ZWriteEnable, 1);
        device->setRenderState(RenderStateType::ZFunc, CmpLessEqual);
    }
};

constexpr int kFillBack = FillCounts::BACK_BUFFER;
constexpr int kFillOther = FillCounts::OTHER_TARGETS;

} // namespace

// Off (the default) nothing is counted, and a frame's figures stay empty.
TEST_F(FillCountTest, OffCountsNothing)
{
    EXPECT_FALSE(device->isFillCounting());
    device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF000000u, 1, 0);
    drawRect(0, 0, 10, 10, 0.5f, 0xFFFFFFFFu);
    device->present();
    EXPECT_EQ(device->lastFrameFill().draws[kFillBack], 0u);
    EXPECT_EQ(device->lastFrameFill().clears[kFillBack], 0u);
    EXPECT_TRUE(device->lastFrameDraws().empty());
}

// Each draw's samples are its visible pixels: one hidden behind a nearer one passes none.
TEST_F(FillCountTest, CountsThePixelsEachDrawFills)
{
    device->setFillCounting(true);
    device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF000000u, 1, 0);
    device->setFillTag(7);
    drawRect(0, 0, 10, 20, 0.5f, 0xFFFFFFFFu); // 200 pixels
    device->setFillTag(8);
    drawRect(2, 2, 6, 6, 0.9f, 0xFF00FF00u); // behind the first: fails the depth test
    drawRect(20, 0, 30, 5, 0.9f, 0xFF00FF00u); // 50 pixels
    device->present();
    const FillCounts& f = device->lastFrameFill();
    EXPECT_EQ(f.draws[kFillBack], 3u);
    EXPECT_EQ(f.primitives[kFillBack], 6u); // two triangles a rectangle
    EXPECT_EQ(f.emptyDraws[kFillBack], 1u);
    EXPECT_EQ(f.samples[kFillBack], 250u);
    EXPECT_EQ(f.clears[kFillBack], 1u);
    EXPECT_EQ(f.cleared[kFillBack], 64u * 48u);
    EXPECT_EQ(f.backBufferPixels, 64u * 48u);
    EXPECT_EQ(f.draws[kFillOther], 0u);
    const std::vector<DrawFill>& draws = device->lastFrameDraws();
    ASSERT_EQ(draws.size(), 3u);
    const uint32_t samples[3] = {200, 0, 50};
    const uint32_t tags[3] = {7, 8, 8};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(draws[i].samples, samples[i]) << i;
        EXPECT_EQ(draws[i].tag, tags[i]) << i;
        EXPECT_TRUE(draws[i].backBuffer) << i;
        // The hidden draw's fragments may be shaded before the test drops them.
        if (f.hasShaded) {
            EXPECT_GE(draws[i].shaded, samples[i]) << i;
        }
    }
    // The next frame starts from nothing.
    device->present();
    EXPECT_EQ(device->lastFrameFill().draws[kFillBack], 0u);
    EXPECT_EQ(device->lastFrameFill().clears[kFillBack], 0u);
}

// Drawing into a texture counts apart from the back buffer; going back to the back buffer
// after it is one change of target.
TEST_F(FillCountTest, KeepsOtherTargetsApart)
{
    Surface* rtSurface = nullptr;
    Texture* rt = makeRenderTarget(16, 16, Format::X8R8G8B8, &rtSurface);
    ASSERT_TRUE(rt);
    Surface* back = nullptr;
    Surface* backDepth = nullptr;
    boundTargets(&back, &backDepth);
    device->setFillCounting(true);
    device->setRenderState(RenderStateType::ZEnable, 0);
    // Binding targets without drawing between is no change.
    ASSERT_TRUE(succeeded(device->setRenderTarget(rtSurface, nullptr)));
    ASSERT_TRUE(succeeded(device->setRenderTarget(back, backDepth)));
    ASSERT_TRUE(succeeded(device->setRenderTarget(rtSurface, nullptr)));
    device->clear(0, nullptr, ClearTarget, 0xFF000000u, 1, 0);
    drawRect(0, 0, 4, 4, 0.5f, 0xFFFFFFFFu);
    ASSERT_TRUE(succeeded(device->setRenderTarget(back, backDepth)));
    drawRect(0, 0, 2, 3, 0.5f, 0xFFFFFFFFu);
    device->present();
    const FillCounts& f = device->lastFrameFill();
    EXPECT_EQ(f.samples[kFillOther], 16u);
    EXPECT_EQ(f.cleared[kFillOther], 16u * 16u);
    EXPECT_EQ(f.samples[kFillBack], 6u);
    EXPECT_EQ(f.clears[kFillBack], 0u);
    EXPECT_EQ(f.targetChanges, 1u);
    ASSERT_EQ(device->lastFrameDraws().size(), 2u);
    EXPECT_FALSE(device->lastFrameDraws()[0].backBuffer);
    rtSurface->release();
    rt->release();
    back->release();
    backDepth->release();
}
