#include "tests/support/DeviceCallCounter.h"
#include "tests/support/GfxFixture.h"
#include "tests/support/StopSignalScope.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace platform;

namespace {

class DeviceTest : public GfxFixture {
protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        diffuseOnly();
    }
    void diffuseOnly()
    {
        device->setTextureStageState(0, TextureStageStateType::ColorOp, TopSelectArg1);
        device->setTextureStageState(0, TextureStageStateType::ColorArg1, TaDiffuse);
        device->setTextureStageState(0, TextureStageStateType::AlphaOp, TopSelectArg1);
        device->setTextureStageState(0, TextureStageStateType::AlphaArg1, TaDiffuse);
    }
};

} // namespace

// The frame survives present (headless there is nowhere to show it) and reads back top row first.
TEST_F(DeviceTest, PresentKeepsTheFrameForReadBack)
{
    device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF204060u, 1, 0);
    drawRect(0, 0, 1, 1, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(device->present(), HResult::Ok);
    auto px = readBack();
    EXPECT_EQ(at(px, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(std::count(px.begin(), px.end(), 0xFF204060u), 64 * 48 - 1);
    EXPECT_TRUE(device->isHeadless());
}

namespace {

void noEnd() {}

// The driver's calls a present makes on the way, in order, each with whether a wait on the
// display was under way then: its finish of the frame's drawing, and its blit into the window.
struct PresentStep {
    const char* call;
    bool inAWait;
    bool operator==(const PresentStep& other) const
    {
        return std::string(call) == other.call && inAWait == other.inAWait;
    }
};
std::vector<PresentStep> presentSteps;
PFNGLFINISHPROC driversFinish = nullptr;
PFNGLBLITFRAMEBUFFERPROC driversBlit = nullptr;

void GLAPIENTRY finishSeen()
{
    presentSteps.push_back({"finish", platform::isStuckOnTheDisplay()});
    driversFinish();
}

void GLAPIENTRY blitSeen(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,
                         GLbitfield mask, GLenum filter)
{
    GLint drawn = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    if (drawn == 0)
        presentSteps.push_back({"blit into the window", platform::isStuckOnTheDisplay()});
    driversBlit(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
}

void PrintTo(const PresentStep& step, std::ostream* out)
{
    *out << step.call << (step.inAWait ? " in a wait" : " outside a wait");
}

} // namespace

// A present waits on the display for the window alone (the blit into it, the swap): the
// frame's drawing, the driver's own work however long a software rasteriser takes over a large
// window on a busy machine, is finished before that wait begins, so that the stop watch never
// takes it for a display that did not answer.
TEST_F(DeviceTest, APresentWaitsOnTheDisplayForTheWindowAloneNotForTheDriversWork)
{
    SDL_Window* window = SDL_CreateWindow("present", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_TRUE(createDevice(64, 48, Format::X8R8G8B8, Format::D24S8, 0, window));
    diffuseOnly();
    ASSERT_FALSE(device->isHeadless());
    // A first present has the driver's calls resolved: the second one's are taken in turn.
    EXPECT_EQ(device->present(), HResult::Ok);
    driversFinish = epoxy_glFinish;
    driversBlit = epoxy_glBlitFramebuffer;
    epoxy_glFinish = &finishSeen;
    epoxy_glBlitFramebuffer = &blitSeen;
    presentSteps.clear();
    {
        StopSignalScope scope;
        // A bound every wait has reached at once: a wait under way is one past it.
        platform::setStopCheck(&noEnd, 3600.0, 0.0);
        device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF204060u, 1, 0);
        drawRect(0, 0, 64, 48, 0.5f, 0xFFFFFFFFu);
        EXPECT_EQ(device->present(), HResult::Ok);
        EXPECT_FALSE(platform::isStuckOnTheDisplay()) << "the wait outlived the present";
    }
    epoxy_glFinish = driversFinish;
    epoxy_glBlitFramebuffer = driversBlit;
    const std::vector<PresentStep> expected = {{"finish", false}, {"blit into the window", true}};
    EXPECT_EQ(presentSteps, expected);
    // The frame is whole after it, as without a window.
    auto px = readBack();
    EXPECT_EQ(std::count(px.begin(), px.end(), 0xFFFFFFFFu), 64 * 48);
    destroyDevice();
    SDL_DestroyWindow(window);
}

TEST_F(DeviceTest, SixteenBitBackBufferKeepsItsBits)
{
    ASSERT_TRUE(createDevice(8, 8, Format::R5G6B5, Format::D16));
    device->clear(0, nullptr, ClearTarget, 0xFFF88C48u, 1, 0); // exact 5/6/5 values
    Surface* back = nullptr;
    device->getRenderTarget(&back);
    Texture* copy = nullptr;
    ASSERT_TRUE(succeeded(device->createTexture(8, 8, 1, 0, Format::R5G6B5, Pool::SystemMem, &copy)));
    Surface* level = nullptr;
    copy->getSurfaceLevel(0, &level);
    ASSERT_TRUE(succeeded(device->copyRects(back, nullptr, 0, level, nullptr)));
    LockedRect lr{};
    ASSERT_TRUE(succeeded(level->lockRect(&lr, nullptr, LockReadOnly)));
    uint16_t v;
    std::memcpy(&v, lr.bits, 2);
    EXPECT_EQ(v, (0xF8 >> 3) << 11 | (0x8C >> 2) << 5 | (0x48 >> 3));
    level->unlockRect();
    level->release();
    copy->release();
    back->release();
}

TEST_F(DeviceTest, MultisampledBackBufferResolvesForReadBack)
{
    const auto& counts = gfx->profile().multiSampleCounts;
    if (std::find(counts.begin(), counts.end(), 4u) == counts.end())
        GTEST_SKIP() << "no 4x multisampling here";
    ASSERT_TRUE(createDevice(32, 32, Format::X8R8G8B8, Format::D24S8, 4));
    diffuseOnly();
    device->clear(0, nullptr, ClearTarget | ClearZBuffer | ClearStencil, 0xFF000000u, 1, 0);
    drawRect(0, 0, 16, 32, 0.5f, 0xFFFFFFFFu);
    auto px = readBack();
    EXPECT_EQ(at(px, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(at(px, 24, 4), 0xFF000000u);
    uint32_t ms = 0;
    device->getRenderState(RenderStateType::MultiSampleAntiAlias, &ms);
    EXPECT_EQ(ms, 1u);
}

// A new target gets a view port of its own size: the engine's +-0.5 quad under its overscanned
// orthographic projection fills a 128 x 128 target; back on the frame the view port is whole again.
TEST_F(DeviceTest, TargetSwitchResetsTheViewport)
{
    Viewport small{4, 4, 8, 8, 0, 1};
    device->setViewport(&small);
    Surface* rtSurface = nullptr;
    Texture* rt = makeRenderTarget(128, 128, Format::X8R8G8B8, &rtSurface);
    ASSERT_TRUE(rt);
    Surface* back = nullptr;
    Surface* backDepth = nullptr;
    boundTargets(&back, &backDepth);
    ASSERT_TRUE(succeeded(device->setRenderTarget(rtSurface, nullptr)));
    Viewport vp{};
    device->getViewport(&vp);
    EXPECT_EQ(vp.x, 0u);
    EXPECT_EQ(vp.width, 128u);
    EXPECT_EQ(vp.height, 128u);
    device->clear(0, nullptr, ClearTarget, 0xFF000000u, 1, 0);
    Matrix ortho = Matrix::identity();
    ortho.m[0][0] = ortho.m[1][1] = 2.003f;
    ortho.m[2][2] = 1.0f / 999.0f;
    ortho.m[3][2] = 1.0f / 999.0f;
    struct V {
        float x, y, z;
        uint32_t c;
    } v[4] = {{-0.5f, 0.5f, 0, 0xFFFFFFFFu}, {0.5f, 0.5f, 0, 0xFFFFFFFFu}, {0.5f, -0.5f, 0, 0xFFFFFFFFu}, {-0.5f, -0.5f, 0, 0xFFFFFFFFu}};
    device->setTransform(TransformProjection, &ortho);
    draw(PrimitiveType::TriangleList, v, 4, sizeof(V), fvf::Xyz | fvf::Diffuse, {0, 1, 2, 0, 2, 3});
    auto px = readBack(rtSurface);
    ASSERT_EQ(px.size(), 128u * 128u);
    EXPECT_EQ(std::count(px.begin(), px.end(), 0xFFFFFFFFu), 128 * 128);
    ASSERT_TRUE(succeeded(device->setRenderTarget(back, backDepth)));
    device->getViewport(&vp);
    EXPECT_EQ(vp.width, 64u);
    EXPECT_EQ(vp.height, 48u);
    // The target's texture shows what was drawn into it.
    Matrix id = Matrix::identity();
    device->setTransform(TransformProjection, &id);
    device->setTexture(0, rt);
    device->setTextureStageState(0, TextureStageStateType::ColorOp, TopSelectArg1);
    device->setTextureStageState(0, TextureStageStateType::ColorArg1, TaTexture);
    device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF0000FFu, 1, 0);
    drawRect(0, 0, 64, 48, 0.5f, 0xFF000000u);
    EXPECT_EQ(at(readBack(), 30, 30), 0xFFFFFFFFu);
    device->setTexture(0, nullptr);
    for (Surface* s : {rtSurface, back, backDepth})
        s->release();
    rt->release();
}

// Back buffer to texture (the radial blur's frame copy) and render target to system memory.
TEST_F(DeviceTest, CopyRectsBetweenTargetsAndTextures)
{
    device->clear(0, nullptr, ClearTarget, 0xFF336699u, 1, 0);
    drawRect(0, 0, 32, 48, 0.5f, 0xFFFFFFFFu);
    Surface* back = nullptr;
    device->getRenderTarget(&back);
    Texture* frame = nullptr;
    ASSERT_TRUE(succeeded(device->createTexture(64, 48, 1, 0, Format::X8R8G8B8, Pool::Default, &frame)));
    Surface* level = nullptr;
    frame->getSurfaceLevel(0, &level);
    ASSERT_TRUE(succeeded(device->copyRects(back, nullptr, 0, level, nullptr)));
    auto px = readBack(level);
    EXPECT_EQ(at(px, 10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(at(px, 50, 10), 0xFF336699u);
    // Sizes must match.
    Texture* other = nullptr;
    ASSERT_TRUE(succeeded(device->createTexture(32, 32, 1, 0, Format::X8R8G8B8, Pool::SystemMem, &other)));
    Surface* otherLevel = nullptr;
    other->getSurfaceLevel(0, &otherLevel);
    EXPECT_EQ(device->copyRects(back, nullptr, 0, otherLevel, nullptr), HResult::InvalidCall);
    otherLevel->release();
    other->release();
    level->release();
    frame->release();
    back->release();
}

// The simulated loss: lost for some queries, then not reset until a reset; managed textures
// keep their texels, render targets made afterwards start empty.
TEST_F(DeviceTest, LostDeviceAndReset)
{
    Texture* managed = makeTexture(1, 1, Format::A8R8G8B8, {0xFF00FF00u});
    device->simulateDeviceLoss(2);
    EXPECT_EQ(device->present(), HResult::DeviceLost);
    PresentParameters early{};
    early.backBufferFormat = Format::X8R8G8B8;
    early.windowed = true;
    EXPECT_EQ(device->reset(&early), HResult::DeviceLost) << "not while still lost";
    EXPECT_EQ(device->testCooperativeLevel(), HResult::DeviceLost);
    EXPECT_EQ(device->testCooperativeLevel(), HResult::DeviceLost);
    EXPECT_EQ(device->testCooperativeLevel(), HResult::DeviceNotReset);
    EXPECT_EQ(device->testCooperativeLevel(), HResult::DeviceNotReset);
    EXPECT_EQ(device->present(), HResult::DeviceLost);
    drawRect(0, 0, 64, 48, 0.5f, 0xFFFF0000u); // ignored while lost

    PresentParameters pp{};
    pp.backBufferWidth = 40;
    pp.backBufferHeight = 30;
    pp.backBufferFormat = Format::X8R8G8B8;
    pp.windowed = true;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = Format::D24S8;
    device->failNextResets(1);
    EXPECT_EQ(device->reset(&pp), HResult::Fail);
    EXPECT_EQ(device->testCooperativeLevel(), HResult::DeviceNotReset);
    ASSERT_EQ(device->reset(&pp), HResult::Ok);
    EXPECT_EQ(device->testCooperativeLevel(), HResult::Ok);
    m_width = 40;
    m_height = 30;
    Viewport vp{};
    device->getViewport(&vp);
    EXPECT_EQ(vp.width, 40u);
    uint32_t lighting = 0;
    device->getRenderState(RenderStateType::Lighting, &lighting);
    EXPECT_EQ(lighting, 1u) << "states return to their defaults";

    plainStates();
    device->setTexture(0, managed);
    device->setTextureStageState(0, TextureStageStateType::ColorOp, TopSelectArg1);
    device->setTextureStageState(0, TextureStageStateType::ColorArg1, TaTexture);
    device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF000000u, 1, 0);
    drawRect(0, 0, 40, 30, 0.5f, 0xFFFFFFFFu);
    auto px = readBack();
    ASSERT_EQ(px.size(), 40u * 30u);
    EXPECT_EQ(at(px, 20, 15), 0xFF00FF00u);

    Texture* rt = nullptr;
    ASSERT_TRUE(succeeded(device->createTexture(16, 16, 1, UsageRenderTarget, Format::A8R8G8B8, Pool::Default, &rt)));
    Surface* s = nullptr;
    rt->getSurfaceLevel(0, &s);
    auto empty = readBack(s);
    EXPECT_EQ(std::count(empty.begin(), empty.end(), 0u), 16 * 16);
    s->release();
    rt->release();
    managed->release();
}

TEST_F(DeviceTest, ResourceChecks)
{
    Texture* t = nullptr;
    EXPECT_EQ(device->createTexture(16, 16, 1, UsageRenderTarget, Format::V8U8, Pool::Default, &t), HResult::InvalidCall);
    EXPECT_EQ(device->createTexture(16, 16, 1, 0, Format::D24S8, Pool::Managed, &t), HResult::InvalidCall);
    Surface* ds = nullptr;
    ASSERT_TRUE(succeeded(device->createDepthStencilSurface(16, 16, Format::D16, 0, &ds)));
    SurfaceDesc d{};
    ds->getDesc(&d);
    EXPECT_EQ(d.format, Format::D16);
    LockedRect lr{};
    EXPECT_EQ(ds->lockRect(&lr, nullptr, 0), HResult::InvalidCall);
    ds->release();
    IndexBuffer* ib = nullptr;
    EXPECT_EQ(device->createIndexBuffer(16, 0, Format::A8R8G8B8, Pool::Managed, &ib), HResult::InvalidCall);
    // Every kind of image is refused past the largest size the caps report.
    const uint32_t tooLarge = gfx->profile().caps.maxTextureWidth * 2;
    EXPECT_EQ(device->createTexture(tooLarge, 16, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), HResult::InvalidCall);
    CubeTexture* cube = nullptr;
    EXPECT_EQ(device->createCubeTexture(tooLarge, 1, 0, Format::A8R8G8B8, Pool::Managed, &cube), HResult::InvalidCall);
    EXPECT_EQ(cube, nullptr);
    EXPECT_EQ(device->createDepthStencilSurface(16, tooLarge, Format::D24S8, 0, &ds), HResult::InvalidCall);
    EXPECT_EQ(ds, nullptr);
    // A texture outliving its device becomes an empty shell.
    ASSERT_TRUE(succeeded(device->createTexture(4, 4, 0, 0, Format::A8R8G8B8, Pool::Managed, &t)));
    EXPECT_EQ(t->getLevelCount(), 3u);
    destroyDevice();
    EXPECT_EQ(t->glName(), 0u);
    t->release();
}

// Only state calls reach the hook; the counter sees each one with its arguments.
TEST_F(DeviceTest, CallCounterSeesStateCalls)
{
    DeviceCallCounter counter(device);
    device->setRenderState(RenderStateType::ZFunc, CmpAlways);
    device->setRenderState(RenderStateType::ZFunc, CmpLess);
    device->setTextureStageState(3, TextureStageStateType::ColorOp, TopModulate);
    EXPECT_EQ(counter.count(DeviceCall::SetRenderState), 2);
    EXPECT_EQ(counter.count(DeviceCall::SetRenderState, static_cast<uint32_t>(RenderStateType::ZFunc)), 2);
    EXPECT_EQ(counter.lastValue(DeviceCall::SetRenderState, static_cast<uint32_t>(RenderStateType::ZFunc)), CmpLess);
    EXPECT_EQ(counter.count(DeviceCall::SetTextureStageState, 3, static_cast<uint32_t>(TextureStageStateType::ColorOp)), 1);
}

TEST_F(DeviceTest, AdapterReportsModesFormatsAndCaps)
{
    EXPECT_EQ(gfx->getAdapterCount(), 1u);
    AdapterIdentifier id{};
    ASSERT_TRUE(succeeded(gfx->getAdapterIdentifier(0, EnumNoWhqlLevel, &id)));
    EXPECT_GT(std::strlen(id.description), 0u);
    // Every mode in all six colour formats.
    const uint32_t modes = gfx->getAdapterModeCount(0);
    ASSERT_GE(modes, 6u);
    EXPECT_EQ(modes % 6, 0u);
    int per[static_cast<int>(Format::Count)] = {};
    for (uint32_t i = 0; i < modes; ++i) {
        DisplayMode m{};
        ASSERT_TRUE(succeeded(gfx->enumAdapterModes(0, i, &m)));
        ++per[static_cast<int>(m.format)];
    }
    for (Format f : {Format::R5G6B5, Format::X1R5G5B5, Format::A1R5G5B5, Format::X8R8G8B8, Format::A8R8G8B8, Format::R8G8B8})
        EXPECT_EQ(per[static_cast<int>(f)], static_cast<int>(modes / 6));
    DisplayMode desktop{};
    ASSERT_TRUE(succeeded(gfx->getAdapterDisplayMode(0, &desktop)));
    const Format df = desktop.format;
    EXPECT_TRUE(succeeded(gfx->checkDeviceType(0, DeviceType::Hal, df, df, true)));
    EXPECT_TRUE(succeeded(gfx->checkDeviceFormat(0, DeviceType::Hal, df, UsageRenderTarget, ResourceType::Surface, df)));
    EXPECT_TRUE(succeeded(gfx->checkDeviceFormat(0, DeviceType::Hal, df, UsageDepthStencil, ResourceType::Surface, Format::D24S8)));
    EXPECT_TRUE(succeeded(gfx->checkDepthStencilMatch(0, DeviceType::Hal, df, df, Format::D16)));
    for (Format f : {Format::X1R5G5B5, Format::A1R5G5B5, Format::R5G6B5, Format::R8G8B8, Format::X8R8G8B8,
                     Format::A8R8G8B8, Format::V8U8, Format::L6V5U5, Format::V16U16, Format::X8L8V8U8})
        EXPECT_TRUE(succeeded(gfx->checkDeviceFormat(0, DeviceType::Hal, df, 0, ResourceType::Texture, f)));
    EXPECT_TRUE(succeeded(gfx->checkDeviceMultiSampleType(0, DeviceType::Hal, df, true, 0)));
    EXPECT_TRUE(failed(gfx->checkDeviceMultiSampleType(0, DeviceType::Hal, df, true, 6)));
    Caps caps{};
    device->getDeviceCaps(&caps);
    EXPECT_EQ(caps.maxTextureBlendStages, 8u);
    EXPECT_EQ(caps.maxVertexIndex, 0xFFFFu);
    EXPECT_TRUE(caps.textureOpCaps & TexOpCapsBumpEnvMap);
    // A weaker adapter for tests.
    gfx->profile().setTexture(Format::X8R8G8B8, false);
    gfx->profile().caps.maxTextureBlendStages = 2;
    EXPECT_TRUE(failed(gfx->checkDeviceFormat(0, DeviceType::Hal, df, 0, ResourceType::Texture, Format::X8R8G8B8)));
    device->getDeviceCaps(&caps);
    EXPECT_EQ(caps.maxTextureBlendStages, 2u);
    gfx->profile().desktopModeAvailable = false;
    EXPECT_TRUE(failed(gfx->getAdapterDisplayMode(0, &desktop)));
}

// Hardware that refuses some vertex-processing kinds: the caller walks down its chain.
TEST_F(DeviceTest, CreationRefusesProfiledFlags)
{
    destroyDevice();
    gfx->profile().refusedCreateFlags = {CreateHardwareVertexProcessing | CreatePureDevice,
                                         CreateHardwareVertexProcessing, CreateMixedVertexProcessing};
    PresentParameters pp{};
    pp.backBufferWidth = 8;
    pp.backBufferHeight = 8;
    pp.backBufferFormat = Format::X8R8G8B8;
    pp.windowed = true;
    const uint32_t chain[] = {CreateHardwareVertexProcessing | CreatePureDevice, CreateHardwareVertexProcessing,
                              CreateMixedVertexProcessing, CreateSoftwareVertexProcessing};
    Device* d = nullptr;
    HResult r = HResult::Fail;
    for (uint32_t flags : chain) {
        r = gfx->createDevice(0, DeviceType::Hal, nullptr, flags, &pp, &d);
        if (succeeded(r))
            break;
    }
    ASSERT_EQ(r, HResult::Ok);
    const auto& tried = gfx->createAttempts();
    ASSERT_GE(tried.size(), 4u);
    EXPECT_TRUE(std::equal(chain, chain + 4, tried.end() - 4));
    d->release();
}

// Every back-buffer format a display mode can carry renders and reads back.
TEST_F(DeviceTest, EveryBackBufferFormatWorks)
{
    int tried = 0;
    for (Format f : {Format::R5G6B5, Format::X1R5G5B5, Format::A1R5G5B5, Format::X8R8G8B8, Format::A8R8G8B8, Format::R8G8B8}) {
        if (!gfx->profile().renderTarget(f))
            continue;
        ++tried;
        ASSERT_TRUE(createDevice(8, 8, f, Format::D16)) << static_cast<int>(f);
        diffuseOnly();
        device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF000000u, 1, 0);
        drawRect(0, 0, 4, 8, 0.5f, 0xFFFFFFFFu);
        auto px = readBack();
        ASSERT_EQ(px.size(), 64u) << static_cast<int>(f);
        EXPECT_EQ(at(px, 1, 1) & 0xFFFFFFu, 0xFFFFFFu) << static_cast<int>(f);
        EXPECT_EQ(at(px, 6, 1) & 0xFFFFFFu, 0u) << static_cast<int>(f);
    }
    // Only 565 may be missing (older GL); a profile that skipped them all would test nothing.
    EXPECT_GE(tried, 5);
}

// Programs come from the cache once each state combination has been seen.
TEST_F(DeviceTest, ProgramsAreLinkedOncePerStateCombination)
{
    Texture* a = makeTexture(1, 1, Format::A8R8G8B8, {0xFFFF0000u});
    Texture* b = makeTexture(1, 1, Format::A8R8G8B8, {0xFF00FF00u});
    auto frame = [&]() {
        for (int d = 0; d < 12; ++d) {
            device->setTexture(0, (d & 1) ? a : b);
            device->setTextureStageState(0, TextureStageStateType::ColorOp, (d % 3) ? TopModulate : TopSelectArg1);
            device->setTextureStageState(0, TextureStageStateType::ColorArg1, TaTexture);
            device->setRenderState(RenderStateType::AlphaBlendEnable, (d & 2) ? 1 : 0);
            device->setRenderState(RenderStateType::AlphaTestEnable, (d & 4) ? 1 : 0);
            device->setRenderState(RenderStateType::AlphaFunc, CmpGreater);
            drawRect(0, 0, 8, 8, 0.5f, 0xFFFFFFFFu);
        }
    };
    frame();
    const uint32_t linked = device->stats().programsLinked;
    EXPECT_EQ(linked, 4u); // select/modulate x alpha test on/off; blending and textures do not count
    const uint32_t draws = device->stats().draws;
    frame();
    EXPECT_EQ(device->stats().programsLinked, linked);
    EXPECT_EQ(device->stats().draws, draws + 12);
    // A combination not seen yet links exactly one more, and only once.
    device->setTextureStageState(0, TextureStageStateType::ColorOp, TopAdd);
    drawRect(0, 0, 8, 8, 0.5f, 0xFFFFFFFFu);
    drawRect(0, 0, 8, 8, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(device->stats().programsLinked, linked + 1);
    device->setTexture(0, nullptr);
    a->release();
    b->release();
}

// Without a GL-capable video driver there is no adapter object (the entry point then warns).
TEST(GfxCreation, FailsWithoutOpenGl)
{
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    const std::string keep = previous ? previous : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Gfx* gfx = Gfx::create();
    EXPECT_EQ(gfx, nullptr);
    if (gfx)
        gfx->release();
    if (previous)
        setenv("SDL_VIDEODRIVER", keep.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    gfx = Gfx::create();
    EXPECT_NE(gfx, nullptr);
    if (gfx)
        gfx->release();
}
