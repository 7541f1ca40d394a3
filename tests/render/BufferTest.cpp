/*
 * Checks how a VertexBufferFormat lays out its vertex elements and which format code it reports,
 * and how vertex and index buffers behave when locked and unlocked. Counts of -1 lock to the
 * buffer's end, out-of-range locks return null with a report, and an unlock without a lock is
 * reported through the debug capture. A 16-bit index buffer keeps only the low 16 bits of an
 * oversized index and reports it once. Repeated draws of the same buffers bind stream, shader and
 * indices once per frame.
 */
#include "tests/support/DebugCapture.h"
#include "tests/support/DeviceCallCounter.h"
#include "tests/support/RenderFixture.h"

#include "platform/gfx/Device.h"

#include <cstring>

namespace fvf = platform::fvf;
using platform::DeviceCall;

namespace {

TEST(VertexBufferFormatTest, OffsetsAndFormatCodes)
{
    // Each row starts from a default format, applies its setup, and expects byte offsets (-1 when
    // the element is absent), the vertex size and the format code. Default: position 12 bytes,
    // normal 12 at 12, diffuse 4 at 24, two texture floats at 28, size 36.
    struct Case {
        const char* name;
        void (*setup)(VertexBufferFormat&);
        int position, blendWeights, blendIndex, normal, diffuse, tex0, tex1, size;
        uint32_t code;
    };
    const Case cases[] = {
        {"default", [](VertexBufferFormat&) {}, 0, -1, -1, 12, 24, 28, -1, 36,
         fvf::Xyz | fvf::Normal | fvf::Diffuse | fvf::tex(1)},
        {"two weights with indices",
         [](VertexBufferFormat& f) {
             f.setBlendWeightCount(2);
             f.setBlendIndices(true);
             f.setNormal(false);
             f.setDiffuse(false);
             f.setTexCoordCount(0);
         },
         0, 12, 20, -1, -1, -1, -1, 24, fvf::XyzB3 | fvf::LastBetaUByte4},
        {"three weights",
         [](VertexBufferFormat& f) {
             f.setBlendWeightCount(3);
             f.setDiffuse(false);
         },
         0, 12, -1, 24, -1, 36, -1, 44, fvf::XyzB3 | fvf::Normal | fvf::tex(1)},
        {"two sets of 3 and 1 floats",
         [](VertexBufferFormat& f) {
             f.setNormal(false);
             f.setTexCoordCount(2);
             f.setTexCoordSize(0, 3);
             f.setTexCoordSize(1, 1);
         },
         0, -1, -1, -1, 12, 16, 28, 32,
         fvf::Xyz | fvf::Diffuse | fvf::tex(2) | fvf::texCoordSize3(0) | fvf::texCoordSize1(1)},
    };
    for (const Case& c : cases) {
        VertexBufferFormat f;
        c.setup(f);
        // Offsets are only valid once computeOffsets has run after the last setter.
        f.computeOffsets();
        EXPECT_EQ(f.getPositionOffset(), c.position) << c.name;
        EXPECT_EQ(f.getBlendWeightOffset(), c.blendWeights) << c.name;
        EXPECT_EQ(f.getBlendIndexOffset(), c.blendIndex) << c.name;
        EXPECT_EQ(f.getNormalOffset(), c.normal) << c.name;
        EXPECT_EQ(f.getDiffuseOffset(), c.diffuse) << c.name;
        EXPECT_EQ(f.getTexCoordOffset(0), c.tex0) << c.name;
        EXPECT_EQ(f.getTexCoordOffset(1), c.tex1) << c.name;
        EXPECT_EQ(f.getVertexSize(), c.size) << c.name;
        EXPECT_EQ(f.getFVF(), c.code) << c.name;
    }
}

using BufferTest = RenderFixture;

TEST_F(BufferTest, LockToTheEndStartsAtTheFirstVertex)
{
    SmartPtr<VertexBuffer> vb = renderer->createVertexBuffer();
    VertexBufferFormat format;
    vb->initialize(10, format, VertexBuffer::FLAG_DYNAMIC);
    // initialize lays out the caller's format too, so its size is readable without calling
    // computeOffsets.
    EXPECT_EQ(format.getVertexSize(), 36); // the caller's format gets its offsets too
    uint8_t* all = vb->lock(0, -1, false);
    ASSERT_NE(all, nullptr);
    std::memset(all, 0, 360);
    vb->unLock();
    // Count -1 runs to the end: from vertex 5 that is vertices 5..9, and the pointer starts at
    // byte 5 * 36 = 180.
    uint8_t* tail = vb->lock(5, -1, false);
    ASSERT_NE(tail, nullptr);
    std::memset(tail, 0xAB, 5 * 36);
    vb->unLock();
    // The read-only lock of a dynamic buffer still sees what was written.
    const uint8_t* back = vb->lock(0, -1, true);
    ASSERT_NE(back, nullptr);
    // Byte 179 is the last byte of vertex 4, still zero; byte 180 is the first one the tail lock
    // wrote.
    EXPECT_EQ(back[5 * 36 - 1], 0);
    EXPECT_EQ(back[5 * 36], 0xAB);
    EXPECT_EQ(back[10 * 36 - 1], 0xAB);
    vb->unLock();
}

TEST_F(BufferTest, UnlockWithoutALockIsReported)
{
    DebugCapture capture;
    SmartPtr<VertexBuffer> vb = renderer->createVertexBuffer();
    VertexBufferFormat format;
    vb->initialize(3, format, 0);
    vb->unLock();
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "VertexBuffer::unLock() - couldn't unlock vertexBuffer");
    SmartPtr<IndexBuffer> ib = renderer->createIndexBuffer();
    ib->create(3, false);
    ib->unLock();
    ASSERT_EQ(capture.boxes().size(), 2u);
    EXPECT_EQ(capture.boxes()[1].text, "IndexBuffer::unLock() - couldn't unlock indexBuffer");
}

TEST_F(BufferTest, FailedLockHandsOutNoPointer)
{
    DebugCapture capture;
    SmartPtr<VertexBuffer> vb = renderer->createVertexBuffer();
    VertexBufferFormat format;
    vb->initialize(4, format, 0);
    // Vertices 3 + 5 = 8 exceed the 4 created, so the lock fails and is reported.
    EXPECT_EQ(vb->lock(3, 5, false), nullptr);
    EXPECT_TRUE(capture.contains("FailedToLock static VertexBuffer"));
    SmartPtr<IndexBuffer> ib = renderer->createIndexBuffer();
    ib->create(6, false);
    // Indices 4 + 6 = 10 exceed the 6 created.
    EXPECT_EQ(ib->lockInt(4, 6, false), nullptr);
    EXPECT_TRUE(capture.contains("IndexBuffer::lock - FailedToLock static IndexBuffer"));
}

TEST_F(BufferTest, IndicesAboveTheLimitAreReportedAndKeepTheirLowBits)
{
    DebugCapture capture;
    SmartPtr<IndexBuffer> ib = renderer->createIndexBuffer();
    ib->create(4, false);
    int* p = ib->lockInt(0, -1, true);
    ASSERT_NE(p, nullptr);
    p[0] = 1;
    p[1] = 65535;
    p[2] = 70000;
    p[3] = 3;
    // Only 70000 lies above 65535, so exactly one report is expected.
    ib->unLockInt(false);
    EXPECT_EQ(capture.count("IndexBuffer::unLockInt - 16Bit out of bounds"), 1);
    // Locking from index 1 puts p[1] at back[0]; 70000 comes back as its low 16 bits, 70000 -
    // 65536 = 4464.
    int* back = ib->lockInt(1, -1, false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back[0], 65535);
    EXPECT_EQ(back[1], 70000 - 65536);
    EXPECT_EQ(back[2], 3);
    ib->unLockInt(true);
}

TEST_F(BufferTest, BuffersAreBoundOncePerFrame)
{
    renderer->beginScene();
    orthoCamera();
    SmartPtr<VertexBuffer> vb = makeQuad(-0.1f, -0.1f, 0.1f, 0.1f, 50.0f, 0xFFFFFFFF);
    SmartPtr<IndexBuffer> ib = quadIndices();
    // The counter is made after the quad's buffers are built, so it sees only the draws' calls.
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    renderer->drawIndexedTriangles(vb, ib, 0, -1);
    renderer->drawIndexedTriangles(vb, ib, 0, -1);
    EXPECT_EQ(calls.count(DeviceCall::SetStreamSource), 1);
    EXPECT_EQ(calls.count(DeviceCall::SetVertexShader), 1);
    EXPECT_EQ(calls.count(DeviceCall::SetIndices), 1);
    renderer->endScene();
    // A new scene starts unbound, so one more draw binds the stream and indices again.
    renderer->beginScene();
    renderer->drawIndexedTriangles(vb, ib, 0, -1);
    EXPECT_EQ(calls.count(DeviceCall::SetStreamSource), 2);
    EXPECT_EQ(calls.count(DeviceCall::SetIndices), 2);
}

} // namespace
