#include "tests/support/GfxFixture.h"

using namespace platform;

namespace {

class FlushPacerTest : public GfxFixture {
protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        diffuseOnly();
        device->setRenderState(RenderStateType::ZEnable, 0);
        device->setRenderState(RenderStateType::AlphaBlendEnable, 1);
        device->setRenderState(RenderStateType::SrcBlend, BlendOne);
        device->setRenderState(RenderStateType::DestBlend, BlendOne);
    }

    // Overlapping additive rectangles: the picture depends on every draw reaching it.
    std::vector<uint32_t> drawOverlaps()
    {
        device->clear(0, nullptr, ClearTarget, 0xFF000000u, 1, 0);
        drawRect(0, 0, 40, 30, 0.5f, 0xFF402010u);
        drawRect(10, 5, 50, 40, 0.5f, 0xFF103040u);
        drawRect(20, 10, 64, 48, 0.5f, 0xFF204020u);
        return readBack();
    }
};

} // namespace

// Flushed between every two draws, the frame is the one drawn in one piece.
TEST_F(FlushPacerTest, FlushingBetweenDrawsChangesNoPixel)
{
    device->setFlushInterval(0.0);
    const uint32_t before = device->stats().pacedFlushes;
    const std::vector<uint32_t> whole = drawOverlaps();
    EXPECT_EQ(device->stats().pacedFlushes, before);

    device->setFlushInterval(1e-9);
    const std::vector<uint32_t> pieces = drawOverlaps();
    EXPECT_EQ(device->stats().pacedFlushes, before + 3);
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(at(pieces, 25, 12), 0xFF709070u); // all three added
}

// The device flushes on its own by default, and a long interval holds the draws back.
TEST_F(FlushPacerTest, IntervalDecidesWhenToFlush)
{
    EXPECT_GT(device->getFlushInterval(), 0.0);
    device->setFlushInterval(60000.0);
    const uint32_t before = device->stats().pacedFlushes;
    drawOverlaps();
    EXPECT_EQ(device->stats().pacedFlushes, before);
}
