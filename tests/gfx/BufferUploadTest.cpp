// What reaches GL after buffer locks: only the changed bytes, and never into storage a draw made
// earlier still reads.
#include "tests/support/GfxFixture.h"

#include <cstring>
#include <string>

using namespace platform;

namespace {

struct V {
    float x, y, z;
    uint32_t c;
};
constexpr uint32_t kFvf = fvf::Xyz | fvf::Diffuse;
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

class BufferUploadTest : public GfxFixture {
protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        diffuseOnly();
    }
    void TearDown() override
    {
        releaseBuffers();
        GfxFixture::TearDown();
    }
    void releaseBuffers()
    {
        if (device) {
            device->setStreamSource(0, nullptr, 0);
            device->setIndices(nullptr, 0);
        }
        if (vb)
            vb->release();
        if (ib)
            ib->release();
        vb = nullptr;
        ib = nullptr;
    }
    static float nx(float x) { return (x - 0.5f) / 64 * 2 - 1; }
    static float ny(float y) { return 1 - (y - 0.5f) / 48 * 2; }
    // The four corners of the pixel rectangle [x0, x1) x [0, 48).
    static void column(V* out, float x0, float x1, uint32_t c)
    {
        out[0] = {nx(x0), ny(0), 0.5f, c};
        out[1] = {nx(x1), ny(0), 0.5f, c};
        out[2] = {nx(x1), ny(48), 0.5f, c};
        out[3] = {nx(x0), ny(48), 0.5f, c};
    }
    // A vertex buffer of `bytes` and an index buffer with a quad per 4 vertices of the first `quads`.
    void makeBuffers(uint32_t bytes, uint32_t usage, uint32_t quads)
    {
        const Pool pool = (usage & UsageDynamic) ? Pool::SystemMem : Pool::Managed;
        ASSERT_TRUE(succeeded(device->createVertexBuffer(bytes, usage, kFvf, pool, &vb)));
        ASSERT_TRUE(succeeded(device->createIndexBuffer(quads * 12, 0, Format::Index16, Pool::Managed, &ib)));
        uint8_t* p = nullptr;
        ASSERT_TRUE(succeeded(ib->lock(0, 0, &p, 0)));
        for (uint32_t q = 0; q < quads; ++q) {
            const uint16_t b = static_cast<uint16_t>(q * 4);
            const uint16_t idx[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                     b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)};
            std::memcpy(p + q * 12, idx, sizeof idx);
        }
        ib->unlock();
        device->setStreamSource(0, vb, sizeof(V));
        device->setVertexShader(kFvf);
        device->setIndices(ib, 0);
    }
    void write(uint32_t offset, const void* data, uint32_t size, uint32_t flags)
    {
        uint8_t* p = nullptr;
        ASSERT_TRUE(succeeded(vb->lock(offset, size, &p, flags)));
        std::memcpy(p, data, size);
        vb->unlock();
    }
    void drawQuads(uint32_t first, uint32_t count)
    {
        ASSERT_TRUE(succeeded(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4 * (first + count),
                                                           first * 6, count * 2)));
    }
    void moveTo(float pixels)
    {
        Matrix world = Matrix::identity();
        world.m[3][0] = pixels * 2 / 64;
        device->setTransform(transformWorld(0), &world);
    }

    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
};

struct LockCase {
    uint32_t usage, flags;
    const char* name;
};
const LockCase kLockCases[] = {
    {0, 0, "static"},
    {UsageDynamic, 0, "dynamic"},
    {UsageDynamic, LockDiscard, "dynamic, discard"},
    {UsageDynamic, LockNoOverwrite, "dynamic, no overwrite"},
};

} // namespace

// A lock of the second quad's vertices after both were drawn: the next draw shows the new bytes
// there and the old ones elsewhere.
TEST_F(BufferUploadTest, SubRangeLockShowsNewBytesThereAndOldElsewhere)
{
    for (const LockCase& c : kLockCases) {
        SCOPED_TRACE(c.name);
        makeBuffers(8 * sizeof(V), c.usage, 2);
        V v[8];
        column(v, 0, 32, kRed);
        column(v + 4, 32, 64, kRed);
        write(0, v, sizeof v, 0);
        device->clear(0, nullptr, ClearTarget, 0, 1, 0);
        drawQuads(0, 2);
        std::vector<uint32_t> px = readBack();
        ASSERT_EQ(at(px, 10, 20), kRed);
        ASSERT_EQ(at(px, 50, 20), kRed);
        column(v + 4, 32, 64, kGreen);
        write(4 * sizeof(V), v + 4, 4 * sizeof(V), c.flags);
        device->clear(0, nullptr, ClearTarget, 0, 1, 0);
        drawQuads(0, 2);
        px = readBack();
        EXPECT_EQ(at(px, 10, 20), kRed);
        EXPECT_EQ(at(px, 50, 20), kGreen);
        releaseBuffers();
    }
}

// A discarding lock after a draw leaves what that draw showed alone, before and after the
// buffer's new contents are drawn elsewhere.
TEST_F(BufferUploadTest, DiscardAfterADrawLeavesThatDrawAlone)
{
    makeBuffers(4 * sizeof(V), UsageDynamic, 1);
    V v[4];
    column(v, 0, 16, kRed);
    write(0, v, sizeof v, LockDiscard);
    device->clear(0, nullptr, ClearTarget, 0, 1, 0);
    drawQuads(0, 1);
    EXPECT_EQ(at(readBack(), 8, 20), kRed);
    // Only the colours change (a part of the buffer).
    for (V& x : v)
        x.c = kGreen;
    write(offsetof(V, c), reinterpret_cast<const uint8_t*>(v) + offsetof(V, c), sizeof v - offsetof(V, c), LockDiscard);
    EXPECT_EQ(at(readBack(), 8, 20), kRed);
    moveTo(32);
    drawQuads(0, 1);
    const std::vector<uint32_t> px = readBack();
    EXPECT_EQ(at(px, 8, 20), kRed);
    EXPECT_EQ(at(px, 40, 20), kGreen);
}

// Lock, draw, lock, draw ... of one dynamic buffer within a frame, read back once at the end:
// every draw shows the version it was given. Rewrites of all of it, of a part of it, and
// appends after the bytes in use.
TEST_F(BufferUploadTest, InterleavedVersionsWithinAFrameEachDrawTheirOwn)
{
    const uint32_t colors[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    enum Mode { Whole, ColorsOnly, Append };
    struct Case {
        Mode mode;
        uint32_t flags;
        const char* name;
    } cases[] = {{Whole, LockDiscard, "whole, discard"},
                 {ColorsOnly, LockDiscard, "colours, discard"},
                 {ColorsOnly, 0, "colours, plain lock"},
                 {Append, LockNoOverwrite, "append, no overwrite"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t quads = c.mode == Append ? 6 : 1;
        makeBuffers(quads * 4 * sizeof(V), UsageDynamic, quads);
        device->clear(0, nullptr, ClearTarget, 0, 1, 0);
        V v[4];
        column(v, 0, 8, colors[0]);
        write(0, v, sizeof v, 0);
        for (uint32_t i = 0; i < 6; ++i) {
            column(v, 0, 8, colors[i]);
            if (c.mode == Whole) {
                write(0, v, sizeof v, c.flags);
            } else if (c.mode == ColorsOnly) {
                write(offsetof(V, c), reinterpret_cast<const uint8_t*>(v) + offsetof(V, c), sizeof v - offsetof(V, c),
                      c.flags);
            } else {
                write(i * sizeof v, v, sizeof v, i == 0 ? LockDiscard : c.flags);
            }
            moveTo(static_cast<float>(i * 10));
            drawQuads(c.mode == Append ? i : 0, 1);
        }
        const std::vector<uint32_t> px = readBack();
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(at(px, i * 10 + 4, 20), colors[i]) << "version " << i;
        moveTo(0);
        releaseBuffers();
    }
}

// A frame that changes 1 KiB of a 4 MiB buffer hands GL 1 KiB; a frame that changes nothing,
// nothing. Discarding locks of a dynamic buffer reach that once the ring of storage is filled.
TEST_F(BufferUploadTest, FramesHandGlOnlyTheChangedBytes)
{
    constexpr uint32_t kSize = 4u << 20, kChange = 1024, kAt = 2u << 20;
    const std::vector<uint8_t> bytes(kChange, 0x5A);
    for (const LockCase& c : kLockCases) {
        SCOPED_TRACE(c.name);
        makeBuffers(kSize, c.usage, 1);
        V v[4];
        column(v, 0, 16, kRed);
        write(0, v, sizeof v, c.flags);
        drawQuads(0, 1);
        device->present();
        EXPECT_EQ(device->stats().bufferBytesLastFrame, kSize + 12u); // the first upload: all of both
        drawQuads(0, 1);
        device->present();
        EXPECT_EQ(device->stats().bufferBytesLastFrame, 0u);
        // Discarding locks move on to new storage for the first frames (filled whole).
        const int warmUp = (c.flags & LockDiscard) ? 3 : 0;
        for (int frame = 0; frame <= warmUp; ++frame) {
            write(kAt, bytes.data(), kChange, c.flags);
            drawQuads(0, 1);
            device->present();
        }
        EXPECT_EQ(device->stats().bufferBytesLastFrame, kChange);
        EXPECT_EQ(at(readBack(), 8, 20), kRed);
        releaseBuffers();
    }
}
