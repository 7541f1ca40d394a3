/*
 * Test fixture that makes an adapter and a 64 by 48 device for each case, checks at tear-down that
 * GL reports no error, and releases both. Helpers build geometry in fresh managed buffers and
 * create textures and render targets. They read pixels back by copying the target into a
 * system-memory texture and unpacking its rows to 0xAARRGGBB. createDevice can replace the device
 * within a case and reapplies plainStates, so each device starts with lighting off, no culling and
 * a modulating stage 0.
 */
#include "tests/support/GfxFixture.h"

#include "platform/gfx/PixelConvert.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace platform;

void GfxFixture::SetUp()
{
    gfx = Gfx::create();
    // An ASSERT in SetUp ends the case before its body when no context or device can be made.
    ASSERT_NE(gfx, nullptr) << "no OpenGL 3.3 context";
    ASSERT_TRUE(createDevice(64, 48));
}

void GfxFixture::TearDown()
{
    // Every GL call the layer made was valid.
    if (device) {
        // Only one pending error flag is read, and only when a device exists.
        GLenum error = glGetError();
        EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << "GL error 0x" << std::hex << error;
    }
    destroyDevice();
    if (gfx)
        gfx->release();
    gfx = nullptr;
}

void GfxFixture::destroyDevice()
{
    if (device)
        device->release();
    device = nullptr;
}

bool GfxFixture::createDevice(uint32_t width, uint32_t height, Format color, Format depth, uint32_t samples,
                              void* window)
{
    // Any earlier device goes first; on failure m_width and m_height keep their old values and
    // plainStates is not applied.
    destroyDevice();
    PresentParameters pp{};
    pp.backBufferWidth = width;
    pp.backBufferHeight = height;
    pp.backBufferFormat = color;
    pp.backBufferCount = 1;
    pp.multiSampleType = samples;
    pp.swapEffect = SwapEffect::Discard;
    pp.windowed = true;
    // Format::Unknown as depth means no automatic depth-stencil surface.
    pp.enableAutoDepthStencil = depth != Format::Unknown;
    pp.autoDepthStencilFormat = depth;
    if (failed(gfx->createDevice(0, DeviceType::Hal, window, CreateHardwareVertexProcessing, &pp, &device)))
        return false;
    m_width = width;
    m_height = height;
    plainStates();
    return true;
}

void GfxFixture::plainStates()
{
    device->setRenderState(RenderStateType::Lighting, 0);
    device->setRenderState(RenderStateType::CullMode, CullNone);
    device->setRenderState(RenderStateType::SpecularEnable, 0);
    Matrix id = Matrix::identity();
    device->setTransform(TransformView, &id);
    device->setTransform(TransformProjection, &id);
    device->setTransform(transformWorld(0), &id);
    device->setTextureStageState(0, TextureStageStateType::ColorOp, TopModulate);
    device->setTextureStageState(0, TextureStageStateType::ColorArg1, TaTexture);
    device->setTextureStageState(0, TextureStageStateType::ColorArg2, TaDiffuse);
    device->setTextureStageState(0, TextureStageStateType::AlphaOp, TopModulate);
    device->setTextureStageState(0, TextureStageStateType::AlphaArg1, TaTexture);
    device->setTextureStageState(0, TextureStageStateType::AlphaArg2, TaDiffuse);
}

void GfxFixture::diffuseOnly()
{
    device->setTextureStageState(0, TextureStageStateType::ColorOp, TopSelectArg1);
    device->setTextureStageState(0, TextureStageStateType::ColorArg1, TaDiffuse);
    device->setTextureStageState(0, TextureStageStateType::AlphaOp, TopSelectArg1);
    device->setTextureStageState(0, TextureStageStateType::AlphaArg1, TaDiffuse);
}

std::vector<uint32_t> GfxFixture::readBack(Surface* surface)
{
    std::vector<uint32_t> out;
    Surface* src = surface;
    // Without a surface, the bound render target is fetched. A caller's surface gets an extra
    // reference, so the single release at the end balances either case.
    if (!src && failed(device->getRenderTarget(&src)))
        return out;
    if (surface)
        src->addRef();
    SurfaceDesc d{};
    src->getDesc(&d);
    Texture* copy = nullptr;
    // If the copy texture, the copy or the lock fails, the vector comes back empty.
    if (succeeded(device->createTexture(d.width, d.height, 1, 0, d.format, Pool::SystemMem, &copy))) {
        Surface* level = nullptr;
        copy->getSurfaceLevel(0, &level);
        if (succeeded(device->copyRects(src, nullptr, 0, level, nullptr))) {
            LockedRect lr{};
            if (succeeded(level->lockRect(&lr, nullptr, LockReadOnly))) {
                out.resize(static_cast<size_t>(d.width) * d.height);
                // Rows start lr.pitch bytes apart, which can exceed width times the pixel size, so
                // each row is unpacked on its own.
                for (uint32_t y = 0; y < d.height; ++y)
                    PixelConvert::unpack(d.format, static_cast<const uint8_t*>(lr.bits) + y * lr.pitch,
                                         out.data() + static_cast<size_t>(y) * d.width, d.width);
                level->unlockRect();
            }
        }
        level->release();
        copy->release();
    }
    src->release();
    return out;
}

void GfxFixture::draw(PrimitiveType type, const void* vertices, uint32_t vertexCount, uint32_t stride, uint32_t fvfCode,
                      const std::vector<uint16_t>& indices)
{
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    // On failure ASSERT_TRUE returns from this function, so nothing is drawn.
    ASSERT_TRUE(succeeded(device->createVertexBuffer(vertexCount * stride, 0, fvfCode, Pool::Managed, &vb)));
    ASSERT_TRUE(succeeded(
        device->createIndexBuffer(static_cast<uint32_t>(indices.size() * 2), 0, Format::Index16, Pool::Managed, &ib)));
    uint8_t* p = nullptr;
    vb->lock(0, 0, &p, 0);
    std::memcpy(p, vertices, vertexCount * stride);
    vb->unlock();
    ib->lock(0, 0, &p, 0);
    std::memcpy(p, indices.data(), indices.size() * 2);
    ib->unlock();
    device->setStreamSource(0, vb, stride);
    device->setVertexShader(fvfCode);
    device->setIndices(ib, 0);
    // The primitive count is the index count divided by 2 for line lists and by 3 otherwise, so
    // the six indices of drawRect make two triangles.
    const uint32_t per = type == PrimitiveType::LineList ? 2 : 3;
    EXPECT_TRUE(succeeded(device->drawIndexedPrimitive(type, 0, vertexCount, 0,
                                                       static_cast<uint32_t>(indices.size()) / per)));
    // Stream and index bindings are cleared before the buffers are released, so the device holds
    // no binding to them.
    device->setStreamSource(0, nullptr, 0);
    device->setIndices(nullptr, 0);
    vb->release();
    ib->release();
}

void GfxFixture::drawRect(float x0, float y0, float x1, float y1, float z, uint32_t argb, float u0, float v0, float u1,
                          float v1)
{
    Viewport vp{};
    device->getViewport(&vp);
    // D3D pixel centres sit at integer coordinates: pixel i spans [i - 0.5, i + 0.5].
    auto nx = [&](float x) { return (x - 0.5f) / vp.width * 2.0f - 1.0f; };
    auto ny = [&](float y) { return 1.0f - (y - 0.5f) / vp.height * 2.0f; };
    struct V {
        float x, y, z;
        uint32_t c;
        float u, v;
    } v[4] = {{nx(x0), ny(y0), z, argb, u0, v0},
              {nx(x1), ny(y0), z, argb, u1, v0},
              {nx(x1), ny(y1), z, argb, u1, v1},
              {nx(x0), ny(y1), z, argb, u0, v1}};
    Matrix id = Matrix::identity();
    device->setTransform(TransformView, &id);
    device->setTransform(TransformProjection, &id);
    device->setTransform(transformWorld(0), &id);
    draw(PrimitiveType::TriangleList, v, 4, sizeof(V), fvf::Xyz | fvf::Diffuse | fvf::tex(1), {0, 1, 2, 0, 2, 3});
}

Texture* GfxFixture::makeRenderTarget(uint32_t width, uint32_t height, Format format, Surface** level)
{
    Texture* rt = nullptr;
    *level = nullptr;
    if (failed(device->createTexture(width, height, 1, UsageRenderTarget, format, Pool::Default, &rt)))
        return nullptr;
    rt->getSurfaceLevel(0, level);
    return rt;
}

void GfxFixture::boundTargets(Surface** color, Surface** depth)
{
    *color = nullptr;
    *depth = nullptr;
    device->getRenderTarget(color);
    device->getDepthStencilSurface(depth);
}

Texture* GfxFixture::makeTexture(uint32_t width, uint32_t height, Format format, const std::vector<uint32_t>& argb,
                                 uint32_t levels)
{
    Texture* t = nullptr;
    if (failed(device->createTexture(width, height, levels, 0, format, Pool::Managed, &t)))
        return nullptr;
    LockedRect lr{};
    // Only level 0 is filled, and argb must hold width times height pixels, row by row.
    t->lockRect(0, &lr, nullptr, 0);
    for (uint32_t y = 0; y < height; ++y)
        PixelConvert::pack(format, argb.data() + static_cast<size_t>(y) * width,
                           static_cast<uint8_t*>(lr.bits) + y * lr.pitch, width);
    t->unlockRect(0);
    return t;
}

::testing::AssertionResult GfxFixture::near(uint32_t actual, uint32_t expected, int tolerance)
{
    // Compares each 8-bit channel on its own. At the default tolerance of 2, 0xFF808080 against
    // 0xFF828080 passes, and against 0xFF838080 it fails.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 255), e = static_cast<int>((expected >> shift) & 255);
        if (std::abs(a - e) > tolerance) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "got 0x%08X, expected 0x%08X (tolerance %d)", actual, expected, tolerance);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}
