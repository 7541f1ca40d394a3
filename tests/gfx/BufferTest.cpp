/*
 * Checks vertex and index buffers on the fixture's device, which renders into a 64 by 48 target
 * that readBack returns and at indexes by pixel. Each test fills buffers through locks, draws with
 * them, then reads pixels to see which bytes the draw used. The tests cover discarding and
 * read-only locks, partial refills, the start index and base vertex of indexed draws, line lists,
 * and blend-weight layouts. Buffers are released at the end of each test, and the last two also
 * unbind them from the device first.
 */
#include "tests/support/GfxFixture.h"

#include <algorithm>
#include <cstring>

using namespace platform;

namespace {

// Matches kFvf: a position followed by the diffuse colour, so offsetof(V, c) is where the colour
// refills write.
struct V {
    float x, y, z;
    uint32_t c;
};
constexpr uint32_t kFvf = fvf::Xyz | fvf::Diffuse;

class BufferTest : public GfxFixture {
protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        diffuseOnly();
    }
    // Maps a pixel coordinate to clip space, offset by half a pixel; for example nx(0) is
    // -1.015625 and nx(32) is -0.015625, and ny(0) is 1.0208 above the top edge.
    static float nx(float x) { return (x - 0.5f) / 64 * 2 - 1; }
    static float ny(float y) { return 1 - (y - 0.5f) / 48 * 2; }
};

} // namespace

// System-memory dynamic buffers keep their contents through discarding and read-only locks.
TEST_F(BufferTest, DiscardKeepsContentsAndPartialRefillsKeepTheRest)
{
    VertexBuffer* vb = nullptr;
    ASSERT_TRUE(succeeded(device->createVertexBuffer(4 * sizeof(V), UsageDynamic, kFvf, Pool::SystemMem, &vb)));
    V quad[4] = {{nx(0), ny(0), 0.5f, 0xFFFF0000u},
                 {nx(32), ny(0), 0.5f, 0xFFFF0000u},
                 {nx(32), ny(48), 0.5f, 0xFFFF0000u},
                 {nx(0), ny(48), 0.5f, 0xFFFF0000u}};
    uint8_t* p = nullptr;
    // Offset and size 0 lock the whole buffer, which the memcmp of all four vertices below relies
    // on.
    ASSERT_TRUE(succeeded(vb->lock(0, 0, &p, LockDiscard)));
    std::memcpy(p, quad, sizeof quad);
    vb->unlock();
    // Even combined with a discard, a read-only lock must hand back the bytes written before it.
    ASSERT_TRUE(succeeded(vb->lock(0, 0, &p, LockDiscard | LockReadOnly)));
    EXPECT_EQ(std::memcmp(p, quad, sizeof quad), 0);
    vb->unlock();
    // Refill only the colours of vertices 1..3.
    ASSERT_TRUE(succeeded(vb->lock(sizeof(V), 3 * sizeof(V), &p, LockDiscard)));
    for (int i = 0; i < 3; ++i) {
        const uint32_t green = 0xFF00FF00u;
        std::memcpy(p + i * sizeof(V) + offsetof(V, c), &green, 4);
    }
    vb->unlock();
    // The buffer is already unlocked, so a second unlock must fail rather than pass silently.
    EXPECT_EQ(vb->unlock(), HResult::InvalidCall);
    // Vertex 0 and the positions of 1..3 are as first written; only the colours changed.
    ASSERT_TRUE(succeeded(vb->lock(0, 0, &p, LockReadOnly)));
    EXPECT_EQ(std::memcmp(p, &quad[0], sizeof(V)), 0);
    for (int i = 1; i < 4; ++i) {
        V back{};
        std::memcpy(&back, p + i * sizeof(V), sizeof(V));
        EXPECT_EQ(back.x, quad[i].x) << i;
        EXPECT_EQ(back.y, quad[i].y) << i;
        EXPECT_EQ(back.c, 0xFF00FF00u) << i;
    }
    vb->unlock();

    IndexBuffer* ib = nullptr;
    // 12 bytes hold the six 16-bit indices below.
    ASSERT_TRUE(succeeded(device->createIndexBuffer(12, 0, Format::Index16, Pool::Managed, &ib)));
    const uint16_t idx[6] = {1, 2, 3, 1, 3, 0};
    ib->lock(0, 0, &p, 0);
    std::memcpy(p, idx, sizeof idx);
    ib->unlock();
    device->setStreamSource(0, vb, sizeof(V));
    device->setVertexShader(kFvf);
    device->setIndices(ib, 0);
    device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0, 1, 0);
    // Flat shading: the first vertex of the first triangle (vertex 1) was refilled.
    device->setRenderState(RenderStateType::ShadeMode, ShadeFlat);
    // Only triangle 1, 2, 3 is drawn. Its edge from vertex 1 to vertex 3 crosses row 30 at x 12,
    // so (20, 30) lies inside it. (50, 30) lies right of x 32 and keeps the black clear.
    ASSERT_TRUE(succeeded(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 1)));
    auto px = readBack();
    EXPECT_EQ(at(px, 20, 30), 0xFF00FF00u);
    EXPECT_EQ(at(px, 50, 30), 0xFF000000u);
    vb->release();
    ib->release();
}

TEST_F(BufferTest, StartIndexBaseVertexAndLineLists)
{
    // Two quads' worth of vertices: left half red, right half blue.
    V v[8] = {{nx(0), ny(0), 0.5f, 0xFFFF0000u},  {nx(32), ny(0), 0.5f, 0xFFFF0000u},
              {nx(32), ny(48), 0.5f, 0xFFFF0000u}, {nx(0), ny(48), 0.5f, 0xFFFF0000u},
              {nx(32), ny(0), 0.5f, 0xFF0000FFu},  {nx(64), ny(0), 0.5f, 0xFF0000FFu},
              {nx(64), ny(48), 0.5f, 0xFF0000FFu}, {nx(32), ny(48), 0.5f, 0xFF0000FFu}};
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    ASSERT_TRUE(succeeded(device->createVertexBuffer(sizeof v, 0, kFvf, Pool::Managed, &vb)));
    ASSERT_TRUE(succeeded(device->createIndexBuffer(24, 0, Format::Index16, Pool::Managed, &ib)));
    uint8_t* p = nullptr;
    vb->lock(0, 0, &p, 0);
    std::memcpy(p, v, sizeof v);
    vb->unlock();
    const uint16_t idx[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    ib->lock(0, 0, &p, 0);
    std::memcpy(p, idx, sizeof idx);
    ib->unlock();
    device->setStreamSource(0, vb, sizeof(V));
    device->setVertexShader(kFvf);

    device->setIndices(ib, 0);
    device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0, 1, 0);
    // Start index 6 with two triangles reads indices 4 to 7, so only the blue right-hand quad is
    // drawn.
    device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 8, 6, 2); // second quad only
    auto px = readBack();
    EXPECT_EQ(at(px, 10, 20), 0xFF000000u);
    EXPECT_EQ(at(px, 50, 20), 0xFF0000FFu);

    // Base vertex 4 shifts indices 0 to 3 onto vertices 4 to 7, so this draw must give the same
    // picture as the one above.
    device->setIndices(ib, 4); // the first quad's indices on the second quad's vertices
    device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0, 1, 0);
    device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2);
    px = readBack();
    EXPECT_EQ(at(px, 10, 20), 0xFF000000u);
    EXPECT_EQ(at(px, 50, 20), 0xFF0000FFu);

    // Lines: a horizontal line through row 10.
    V line[2] = {{nx(2), ny(10), 0.5f, 0xFFFFFFFFu}, {nx(62), ny(10), 0.5f, 0xFFFFFFFFu}};
    device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0, 1, 0);
    draw(PrimitiveType::LineList, line, 2, sizeof(V), kFvf, {0, 1});
    px = readBack();
    // One row (a line through pixel centres may land on either neighbour row).
    int lit = 0, row = -1;
    // The line may land on row 9, 10 or 11, so the row with the most white pixels is taken.
    for (uint32_t y = 9; y <= 11; ++y) {
        int n = 0;
        for (uint32_t x = 0; x < 64; ++x)
            n += at(px, x, y) == 0xFFFFFFFFu;
        if (n > lit) {
            lit = n;
            row = static_cast<int>(y);
        }
    }
    EXPECT_GE(lit, 55) << "row " << row;
    // No white pixel may lie outside that row.
    EXPECT_EQ(std::count(px.begin(), px.end(), 0xFFFFFFFFu), lit);
    device->setStreamSource(0, nullptr, 0);
    device->setIndices(nullptr, 0);
    vb->release();
    ib->release();
}

// Layouts with blend weights (and packed indices) put the later elements after them.
TEST_F(BufferTest, BlendWeightLayoutsAreSkipped)
{
    struct W {
        float x, y, z;
        float w0, w1; // two betas: one weight and the packed indices
        uint32_t c;
    } v[3] = {{nx(0), ny(0), 0.5f, 0.25f, 0, 0xFF00FFFFu},
              {nx(64), ny(0), 0.5f, 0.25f, 0, 0xFF00FFFFu},
              {nx(0), ny(48), 0.5f, 0.25f, 0, 0xFF00FFFFu}};
    device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0, 1, 0);
    // XyzB2 puts two floats after the position, and LastBetaUByte4 makes the second of them the
    // packed indices. The colour therefore sits at byte 20, and cyan at (5, 5) shows that it was
    // read from there.
    draw(PrimitiveType::TriangleList, v, 3, sizeof(W), fvf::XyzB2 | fvf::LastBetaUByte4 | fvf::Diffuse, {0, 1, 2});
    EXPECT_EQ(at(readBack(), 5, 5), 0xFF00FFFFu);
}
