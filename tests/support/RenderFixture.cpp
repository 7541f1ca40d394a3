/*
 * Gives each test its own Renderer on a fresh adapter object from platform::Gfx::create,
 * registered as the Renderer's global adapter before the renderer is constructed. createRenderer
 * calls destroyRenderer first, so a test may call it again to replace the renderer with different
 * settings. The helpers fill vertex and index buffers through lock and unlock, set up an
 * identity-transform orthographic camera, and read the back buffer by copying it to a
 * system-memory texture and converting its rows to 0xAARRGGBB.
 */
#include "tests/support/RenderFixture.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/PixelConvert.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/win/MessageQueue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A fatal failure in SetUp stops gtest from running the test body, so tests may assume a working
// renderer.
void RenderFixture::SetUp() { ASSERT_TRUE(createRenderer()); }

void RenderFixture::TearDown()
{
    // Destroys the renderer before the message queue is reset, so any reports it posts while
    // shutting down are cleared as well.
    destroyRenderer();
    // Fatal reports post quit messages; keep them out of the next test.
    platform::resetMessageQueue();
}

void RenderFixture::destroyRenderer()
{
    if (renderer && !renderer->getDirect3D()) {
        // init never took the adapter object over: give it up here.
        if (platform::Gfx* gfx = Renderer::getGlobalDirect3D())
            gfx->release();
    }
    delete renderer;
    renderer = nullptr;
    // The global is cleared in every case, so the next createRenderer starts without a leftover
    // adapter.
    Renderer::setGlobalDirect3D(nullptr);
}

bool RenderFixture::createRenderer(int w, int h, bool stencil, int antialias, bool fullScreen)
{
    destroyRenderer();
    platform::Gfx* gfx = platform::Gfx::create();
    if (!gfx)
        return false;
    // The profile is edited before the adapter is registered or the renderer is built, so a
    // derived fixture's changes are in place when init runs.
    adjustProfile(gfx->profile());
    Renderer::setGlobalDirect3D(gfx);
    renderer = new Renderer();
    TextureFormat format;
    format.set32Bit(false);
    // Stored before init, so pixel() indexes with the requested size even if init fails.
    width = w;
    height = h;
    const bool ok = renderer->init(nullptr, w, h, fullScreen, stencil, false, format, 0, 0, antialias);
    // The view port covers the whole w x h target with depth 0..1, and it is set only when init
    // succeeds.
    if (ok)
        renderer->setViewPort(ViewPort(0.0f, 0.0f, float(w), float(h), 0.0f, 1.0f));
    return ok;
}

void RenderFixture::orthoCamera(float nearZ, float farZ)
{
    // setUseAspect(false) is called so that x and y keep the same -1..1 range even on the
    // non-square 64 x 48 default target.
    Frustum f(-1.0f, -1.0f, 1.0f, 1.0f, nearZ, farZ, true);
    f.setUseAspect(false);
    renderer->setFrustum(f);
    // Identity view and object transforms (object slot 0) pass vertex coordinates straight to the
    // frustum.
    renderer->setViewTransform(Matrix());
    renderer->setObjectTransform(Matrix(), 0);
}

SmartPtr<VertexBuffer> RenderFixture::makeVertices(const std::vector<Vertex>& vertices, bool dynamic)
{
    SmartPtr<VertexBuffer> vb = renderer->createVertexBuffer();
    VertexBufferFormat format;
    format.setTexCoordCount(0);
    vb->initialize(int(vertices.size()), format, dynamic ? VertexBuffer::FLAG_DYNAMIC : 0);
    uint8_t* p = vb->lock(0, -1, false);
    // If the lock fails, the buffer is returned unfilled.
    if (p) {
        // The bytes are copied wholesale, which requires the format with no texture coordinates to
        // lay a vertex out exactly as Vertex: position, normal, diffuse.
        std::memcpy(p, vertices.data(), vertices.size() * sizeof(Vertex));
        vb->unLock();
    }
    return vb;
}

SmartPtr<VertexBuffer> RenderFixture::makeWeightedVertices(const std::vector<Vertex>& vertices)
{
    SmartPtr<VertexBuffer> vb = renderer->createVertexBuffer();
    VertexBufferFormat format;
    format.setTexCoordCount(0);
    format.setBlendWeightCount(2);
    vb->initialize(int(vertices.size()), format, 0);
    uint8_t* p = vb->lock(0, -1, false);
    // On a failed lock the buffer goes back unfilled, and unLock is not called.
    if (!p)
        return vb;
    const float weights[2] = {0.25f, 0.75f};
    for (size_t i = 0; i < vertices.size(); ++i) {
        // Each field is copied separately because the two weights sit inside the vertex; all
        // offsets and the stride come from the format.
        uint8_t* out = p + i * size_t(format.getVertexSize());
        const Vertex& v = vertices[i];
        std::memcpy(out + format.getPositionOffset(), &v.x, 3 * sizeof(float));
        std::memcpy(out + format.getBlendWeightOffset(), weights, sizeof weights);
        std::memcpy(out + format.getNormalOffset(), &v.nx, 3 * sizeof(float));
        std::memcpy(out + format.getDiffuseOffset(), &v.color, sizeof v.color);
    }
    vb->unLock();
    return vb;
}

SmartPtr<IndexBuffer> RenderFixture::makeIndices(const std::vector<int>& indices)
{
    SmartPtr<IndexBuffer> ib = renderer->createIndexBuffer();
    ib->create(int(indices.size()), false);
    int* p = ib->lockInt(0, -1, true);
    if (p) {
        for (size_t i = 0; i < indices.size(); ++i)
            p[i] = indices[i];
        ib->unLockInt(false);
    }
    return ib;
}

SmartPtr<VertexBuffer> RenderFixture::makeQuad(float x0, float y0, float x1, float y1, float z, uint32_t argb)
{
    // The normal (0, 0, -1) points back toward a camera looking down +z; corners run x0y0, x1y0,
    // x1y1, x0y1 for quadIndices.
    return makeVertices({{x0, y0, z, 0, 0, -1, argb},
                         {x1, y0, z, 0, 0, -1, argb},
                         {x1, y1, z, 0, 0, -1, argb},
                         {x0, y1, z, 0, 0, -1, argb}});
}

SmartPtr<IndexBuffer> RenderFixture::quadIndices() { return makeIndices({0, 1, 2, 0, 2, 3}); }

std::vector<uint32_t> RenderFixture::readBack()
{
    std::vector<uint32_t> out;
    platform::Device* device = RendererTestAccess::device(renderer);
    if (!device)
        return out;
    platform::Surface* src = nullptr;
    // Every failure path returns an empty vector, which the pixels:: checks report as "no
    // picture".
    if (platform::failed(device->getBackBuffer(0, &src)) || !src)
        return out;
    platform::SurfaceDesc d{};
    src->getDesc(&d);
    platform::Texture* copy = nullptr;
    // A system-memory texture of the same size and format receives the copy, and that copy is the
    // surface locked read-only for reading. References are released in reverse order: level, copy,
    // then src.
    if (platform::succeeded(device->createTexture(d.width, d.height, 1, 0, d.format, platform::Pool::SystemMem, &copy))) {
        platform::Surface* level = nullptr;
        copy->getSurfaceLevel(0, &level);
        if (platform::succeeded(device->copyRects(src, nullptr, 0, level, nullptr))) {
            platform::LockedRect lr{};
            if (platform::succeeded(level->lockRect(&lr, nullptr, platform::LockReadOnly))) {
                // Sized only after the lock succeeds, so a failed copy or lock still returns
                // empty.
                out.resize(size_t(d.width) * d.height);
                for (uint32_t y = 0; y < d.height; ++y)
                    platform::PixelConvert::unpack(d.format, static_cast<const uint8_t*>(lr.bits) + y * lr.pitch,
                                                   out.data() + size_t(y) * d.width, d.width);
                level->unlockRect();
            }
        }
        level->release();
        copy->release();
    }
    src->release();
    return out;
}

::testing::AssertionResult RenderFixture::near(uint32_t actual, uint32_t expected, int tolerance)
{
    // Unlike pixels::same, all four bytes are compared, including alpha. For example, 0xFF848080
    // against 0xFF808080 with tolerance 3 fails on red, because the difference is 4.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((actual >> shift) & 255), e = int((expected >> shift) & 255);
        if (std::abs(a - e) > tolerance) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "got 0x%08X, expected 0x%08X (tolerance %d)", actual, expected, tolerance);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}
