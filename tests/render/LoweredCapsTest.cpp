// A device with lowered limits (largest vertex index and primitive count 20), as the effects that
// size their buffers by the caps see it, and the line draw of a position-and-colour layout.

#include "platform/gfx/GfxProfile.h"
#include "render/IndexBuffer.h"
#include "render/VertexBuffer.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/RenderFixture.h"

#include <cstring>

namespace {

class LoweredCapsTest : public RenderFixture {
protected:
    void adjustProfile(platform::GfxProfile& profile) override
    {
        profile.caps.maxVertexIndex = 20;
        profile.caps.maxPrimitiveCount = 20;
    }
};

TEST_F(LoweredCapsTest, TheRendererReadsTheLimitsAndChecksIndicesAgainstThem)
{
    EXPECT_EQ(renderer->getCaps().maxVertexIndex, 20);
    EXPECT_EQ(renderer->getCaps().maxPrimitiveCount, 20);
    const std::string message = "IndexBuffer::unLockInt - 16Bit out of bounds";
    const struct {
        int largest;
        bool reported;
    } cases[] = {{19, false}, {20, false}, {21, true}, {65535, true}};
    for (const auto& c : cases) {
        DebugCapture capture;
        SmartPtr<IndexBuffer> ib = renderer->createIndexBuffer();
        ib->create(2, false);
        int* p = ib->lockInt(0, -1, true);
        ASSERT_NE(p, nullptr);
        p[0] = 0;
        p[1] = c.largest;
        ib->unLockInt(false);
        EXPECT_EQ(capture.contains(message), c.reported) << c.largest;
    }
}

// Lines of vertices that carry a position and a colour and nothing else, drawn by index.
TEST_F(LoweredCapsTest, LinesOfPositionAndColorVertices)
{
    renderer->beginScene();
    orthoCamera();
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0, 0, 0, 1), 0, 1.0f);
    VertexBufferFormat format;
    format.setNormal(false);
    format.setTexCoordCount(0);
    SmartPtr<VertexBuffer> vb = renderer->createVertexBuffer();
    vb->initialize(4, format, VertexBuffer::FLAG_DYNAMIC);
    ASSERT_EQ(format.getVertexSize(), 16);
    const struct {
        float x, y, z;
        uint32_t color;
    } vertices[4] = {{-0.45f, 0.0f, 10.0f, 0xFFFF8040u}, {0.45f, 0.0f, 10.0f, 0xFFFF8040u},
                     {0.0f, -0.45f, 10.0f, 0xFF00FF00u}, {0.0f, 0.45f, 10.0f, 0xFF00FF00u}};
    uint8_t* p = vb->lock(0, -1, false);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, vertices, sizeof vertices);
    vb->unLock();
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->drawIndexedLines(vb, makeIndices({0, 1, 0, 0}), 0, -1);
    renderer->endScene();
    const std::vector<uint32_t> pixels = readBack();
    bool horizontal = false, vertical = false;
    for (int dy = -1; dy <= 1; ++dy)
        horizontal = horizontal || near(pixel(pixels, width / 2 + 10, height / 2 + dy), 0xFFFF8040u);
    for (int dx = -1; dx <= 1; ++dx)
        vertical = vertical || pixel(pixels, width / 2 + dx, height / 2 + 10) != 0xFF000000u;
    EXPECT_TRUE(horizontal);
    // The second line is (0, 0): nothing of the vertical one shows.
    EXPECT_FALSE(vertical);
}

} // namespace
