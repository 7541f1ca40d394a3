/*
 * Tests how the Renderer drives the graphics device: creation fallback, fatal creation errors,
 * antialiasing choice, back-buffer sizes, the lost-device reset protocol, render-target
 * registration and clearing. Each test uses the fixture's renderer or calls initWith, which builds
 * a fresh adapter whose profile a lambda edits before init runs. DebugCapture records message
 * boxes and debug lines, and DeviceCallCounter counts device calls, so assertions compare those
 * records with what the renderer did. RecordingTarget writes its release and create calls into a
 * shared vector, so the order across several targets can be checked.
 */
#include "tests/support/DebugCapture.h"
#include "tests/support/DeviceCallCounter.h"
#include "tests/support/RenderFixture.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GfxProfile.h"
#include "platform/gfx/Surface.h"
#include "platform/win/Window.h"
#include "render/RenderTarget.h"

#include <functional>
#include <string>
#include <vector>

using platform::DeviceCall;

namespace {

// Records the reset protocol's calls on a target instead of building surfaces.
class RecordingTarget : public RenderTarget {
public:
    // The log is borrowed, not owned, so the vector must outlive the target because every release
    // or create appends to it.
    RecordingTarget(Renderer* renderer, std::string name, std::vector<std::string>* log)
        : RenderTarget(renderer), name(std::move(name)), log(log)
    {
    }
    // Each override only appends its action and the target's name, for example "release a", so a
    // test can read the reset order from one vector.
    void release() override { log->push_back("release " + name); }
    void create() override { log->push_back("create " + name); }

    std::string name;
    std::vector<std::string>* log;
};

class DeviceProtocolTest : public RenderFixture {
protected:
    // A renderer on an adapter whose profile `edit` changes; returns init's result.
    bool initWith(const std::function<void(platform::GfxProfile&)>& edit, bool fullScreen = false, bool stencil = false,
                  int antialias = 0)
    {
        // The previous renderer is torn down first, so each call starts from a new Renderer. A
        // null adapter returns false before edit runs.
        destroyRenderer();
        platform::Gfx* gfx = platform::Gfx::create();
        if (!gfx)
            return false;
        // The profile is edited before the adapter goes to the renderer, so init sees the changed
        // capabilities.
        edit(gfx->profile());
        Renderer::setGlobalDirect3D(gfx);
        renderer = new Renderer();
        TextureFormat format;
        // A 16-bit format is chosen, which is why disabling D16 is fatal in the failure cases
        // below.
        format.set32Bit(false);
        // There is no window, the size is 64 x 48, and the flags select windowed or full screen,
        // stencil, and the requested sample count.
        return renderer->init(nullptr, 64, 48, fullScreen, stencil, false, format, 0, 0, antialias);
    }
    platform::SurfaceDesc backBufferDesc()
    {
        platform::SurfaceDesc desc{};
        platform::Surface* back = nullptr;
        // This assumes a device exists. getBackBuffer adds a reference, which the release below
        // drops after the description is read.
        RendererTestAccess::device(renderer)->getBackBuffer(0, &back);
        back->getDesc(&desc);
        back->release();
        return desc;
    }
};

// Device creation tries its flag sets in order, and a refused set moves on to the next one. With
// the first three refused, software vertex processing succeeds on the fourth try, and no box or
// line is shown.
TEST_F(DeviceProtocolTest, CreationFallsBackWithoutAMessage)
{
    // As at start-up: no texture format is known to be supported before the first device.
    for (int i = 0; i < TextureFormat::FORMAT_COUNT; ++i)
        TextureFormat::setSupported(i, false);
    DebugCapture capture;
    // The pure hardware device combines two flags and is the first set tried.
    const uint32_t pureHw = platform::CreateHardwareVertexProcessing | platform::CreatePureDevice;
    ASSERT_TRUE(initWith([&](platform::GfxProfile& p) {
        p.refusedCreateFlags = {pureHw, platform::CreateHardwareVertexProcessing, platform::CreateMixedVertexProcessing};
    }));
    const std::vector<uint32_t> expected = {pureHw, platform::CreateHardwareVertexProcessing,
                                            platform::CreateMixedVertexProcessing,
                                            platform::CreateSoftwareVertexProcessing};
    EXPECT_EQ(renderer->getDirect3D()->createAttempts(), expected);
    EXPECT_TRUE(capture.boxes().empty());
    EXPECT_TRUE(capture.lines().empty());
}

// Each case disables one capability and expects init to fail with exactly one box whose text and
// caption are both the case's message. The renderer left behind must then accept every call
// without a device.
TEST_F(DeviceProtocolTest, FailedCreationStopsAtTheFirstFatalErrorAndLeavesAHarmlessRenderer)
{
    struct Case {
        const char* text;
        bool fullScreen;
        bool stencil;
        std::function<void(platform::GfxProfile&)> edit;
    };
    const Case cases[] = {
        {"Unable to detect Desktop DisplayMode", false, false,
         [](platform::GfxProfile& p) { p.desktopModeAvailable = false; }},
        {"Unable to assign windowed device", true, false,
         [](platform::GfxProfile& p) { p.renderTargetFormats[int(platform::Format::X8R8G8B8)] = false; }},
        {"Unable to use 16Bit 16-Depth", false, false,
         [](platform::GfxProfile& p) { p.depthFormats[int(platform::Format::D16)] = false; }},
        {"Unable to use 32Bit 8-Stencil 24-Depth disable Shadows", false, true,
         [](platform::GfxProfile& p) { p.depthFormats[int(platform::Format::D24S8)] = false; }},
        {"Couldn't create Direct3D-Device", false, false,
         [](platform::GfxProfile& p) {
             // All four flag sets are refused, so no fallback remains and creation itself fails.
             p.refusedCreateFlags = {platform::CreateHardwareVertexProcessing | platform::CreatePureDevice,
                                     platform::CreateHardwareVertexProcessing, platform::CreateMixedVertexProcessing,
                                     platform::CreateSoftwareVertexProcessing};
         }},
    };
    for (const Case& c : cases) {
        // The capture is per case, so box counts never carry over between cases.
        DebugCapture capture;
        EXPECT_FALSE(initWith(c.edit, c.fullScreen, c.stencil)) << c.text;
        ASSERT_EQ(capture.boxes().size(), 1u) << c.text;
        EXPECT_EQ(capture.boxes()[0].text, c.text);
        EXPECT_EQ(capture.boxes()[0].caption, c.text);
        EXPECT_FALSE(renderer->hasDevice());

        // Every operation is a quiet no-op without a device.
        renderer->beginScene();
        renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
        renderer->setTexture(0, nullptr);
        SmartPtr<VertexBuffer> vb = renderer->createVertexBuffer();
        VertexBufferFormat format;
        vb->initialize(3, format, 0);
        // Without a device, buffers can be sized but never locked, so each lock returns null.
        EXPECT_EQ(vb->lock(0, -1, false), nullptr);
        SmartPtr<IndexBuffer> ib = renderer->createIndexBuffer();
        ib->create(3, false);
        EXPECT_EQ(ib->lockInt(0, -1, true), nullptr);
        renderer->drawIndexedTriangles(vb, ib, 0, -1);
        renderer->setObjectTransform(Matrix(), 0);
        renderer->setViewPort(ViewPort(0, 0, 64, 48, 0, 1));
        renderer->clear(3, Color(0, 0, 0, 1), 0, 1.0f);
        renderer->endScene();
        // False from present, respondToLostDevice and reset means there is no lost frame to skip
        // and nothing was reset.
        EXPECT_FALSE(renderer->present());
        EXPECT_FALSE(renderer->respondToLostDevice());
        EXPECT_FALSE(renderer->reset());
        SmartPtr<RenderTarget> back = renderer->getTarget();
        EXPECT_EQ(back->getColorSurface(), nullptr);
        back.release();
        // The count is still one, so none of the no-op calls above raised a box of its own.
        EXPECT_EQ(capture.boxes().size(), 1u) << c.text;
        // This runs between cases so each case starts from the same platform message state.
        platform::resetMessageQueue();
    }
}

TEST_F(DeviceProtocolTest, AntialiasingOnlyForSupportedSampleCounts)
{
    // The request for 6 samples is not among the supported {2, 4}, so antialiasing stays off in
    // the window description, the back buffer and the render state.
    ASSERT_TRUE(initWith([](platform::GfxProfile& p) { p.multiSampleCounts = {2, 4}; }, false, false, 6));
    EXPECT_EQ(renderer->getWindowDesc().multiSampleType, 0);
    EXPECT_EQ(backBufferDesc().multiSampleType, 0u);
    EXPECT_EQ(renderer->getRenderState(RS_MULTISAMPLEANTIALIAS), 0u);

    // A request for 4 is supported, so it reaches the back buffer and turns
    // RS_MULTISAMPLEANTIALIAS on.
    ASSERT_TRUE(initWith([](platform::GfxProfile& p) { p.multiSampleCounts = {2, 4}; }, false, false, 4));
    EXPECT_EQ(renderer->getWindowDesc().multiSampleType, 4);
    EXPECT_EQ(backBufferDesc().multiSampleType, 4u);
    EXPECT_EQ(renderer->getRenderState(RS_MULTISAMPLEANTIALIAS), 1u);
}

TEST_F(DeviceProtocolTest, TinyWindowResetsAtFourByFour)
{
    // A 2 x 1 resize causes one reset, and the back buffer grows to 4 x 4. The viewport follows,
    // so the aspect ratio is 4 / 4 = 1.
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    renderer->resize(2, 1);
    EXPECT_EQ(calls.count(DeviceCall::Reset), 1);
    const platform::SurfaceDesc desc = backBufferDesc();
    EXPECT_EQ(desc.width, 4u);
    EXPECT_EQ(desc.height, 4u);
    EXPECT_FLOAT_EQ(renderer->getViewPort().width, 4.0f);
    EXPECT_FLOAT_EQ(renderer->getAspectRatio(), 1.0f);
}

TEST_F(DeviceProtocolTest, FullScreenKeepsItsBackBufferSize)
{
    // A full-screen start uses the requested 64 x 48 directly.
    ASSERT_TRUE(initWith([](platform::GfxProfile&) {}, true));
    EXPECT_TRUE(renderer->isFullScreen());
    EXPECT_EQ(backBufferDesc().width, 64u);
    EXPECT_EQ(backBufferDesc().height, 48u);
    // A windowed start keeps 640 x 480 for a later switch to full screen.
    ASSERT_TRUE(initWith([](platform::GfxProfile&) {}, false));
    EXPECT_EQ(renderer->getWindowDesc().backBufferWidth, 640);
    // Switching to full screen ignores the 800 x 600 passed in and uses the kept 640 x 480. Going
    // back to windowed uses the given 320 x 200.
    renderer->setFullScreen(true, 800, 600, false);
    EXPECT_EQ(backBufferDesc().width, 640u);
    EXPECT_EQ(backBufferDesc().height, 480u);
    renderer->setFullScreen(false, 320, 200, false);
    EXPECT_EQ(backBufferDesc().width, 320u);
    EXPECT_EQ(backBufferDesc().height, 200u);
}

TEST_F(DeviceProtocolTest, LostDeviceSkipsFramesThenResets)
{
    std::vector<std::string> log;
    RecordingTarget* a = new RecordingTarget(renderer, "a", &log);
    RecordingTarget* b = new RecordingTarget(renderer, "b", &log);
    SmartPtr<RenderTarget> holdA = a, holdB = b;
    renderer->addRenderTarget(a);
    renderer->addRenderTarget(b);

    DebugCapture capture;
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    platform::Device* device = RendererTestAccess::device(renderer);
    // Before any loss, respondToLostDevice returns false and does nothing.
    EXPECT_FALSE(renderer->respondToLostDevice());

    device->simulateDeviceLoss(3);
    // After the simulated loss, present returns true and logs deviceLost.
    EXPECT_TRUE(renderer->present());
    EXPECT_TRUE(capture.contains("Renderer::present - deviceLost"));
    EXPECT_TRUE(renderer->respondToLostDevice()); // still lost: skip
    EXPECT_EQ(calls.count(DeviceCall::Reset), 0);
    EXPECT_FALSE(renderer->respondToLostDevice()); // not reset: reset, then draw
    EXPECT_EQ(calls.count(DeviceCall::Reset), 1);
    // A reset releases every registered target in registration order, then recreates them in the
    // same order.
    EXPECT_EQ(log, (std::vector<std::string>{"release a", "release b", "create a", "create b"}));
    EXPECT_FALSE(renderer->present());

    // A failed reset skips the frame, keeps the targets released and tries again next frame.
    log.clear();
    device->simulateDeviceLoss(0);
    // With the loss cleared but one reset set to fail, the call skips the frame, logs once, and
    // leaves the targets released but not recreated.
    device->failNextResets(1);
    EXPECT_TRUE(renderer->respondToLostDevice());
    EXPECT_EQ(capture.count("Renderer::respondToLostDevice - cannot reset"), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"release a", "release b"}));
    EXPECT_FALSE(renderer->respondToLostDevice());
    // The retry releases the targets again before the successful reset recreates them.
    EXPECT_EQ(log, (std::vector<std::string>{"release a", "release b", "release a", "release b", "create a",
                                             "create b"}));
    EXPECT_FALSE(renderer->respondToLostDevice());
    // The three resets are the first success, the failure and the retry. The call at 216 found
    // nothing to do and added none.
    EXPECT_EQ(calls.count(DeviceCall::Reset), 3);
    EXPECT_TRUE(capture.boxes().empty());
}

// Registering one target twice counts it twice. When the last SmartPtr drops at the closing brace,
// both entries go, and one box reports the count that was found.
TEST_F(DeviceProtocolTest, TargetRegisteredTwiceReportsTheCount)
{
    std::vector<std::string> log;
    DebugCapture capture;
    {
        SmartPtr<RenderTarget> target = new RecordingTarget(renderer, "t", &log);
        renderer->addRenderTarget(target.get());
        renderer->addRenderTarget(target.get());
        EXPECT_EQ(renderer->getRenderTargetCount(), 2);
    }
    EXPECT_EQ(renderer->getRenderTargetCount(), 0);
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "Renderer::removeRenderTarget - count = 2");
}

TEST_F(DeviceProtocolTest, TargetWrapsTheBackBufferAndSwitchesBack)
{
    // getTarget registers a target that wraps the back buffer's color and depth surfaces, which
    // raises the count to 1.
    SmartPtr<RenderTarget> back = renderer->getTarget();
    EXPECT_EQ(renderer->getRenderTargetCount(), 1);
    ASSERT_NE(back->getColorSurface(), nullptr);
    ASSERT_NE(back->getDepthSurface(), nullptr);
    EXPECT_EQ(back->getWidth(), 64);
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    // Switching targets ends the current scene, sets the render target once and begins a new
    // scene.
    renderer->setTarget(back.get());
    EXPECT_EQ(calls.count(DeviceCall::SetRenderTarget), 1);
    EXPECT_EQ(calls.count(DeviceCall::EndScene), 1);
    EXPECT_EQ(calls.count(DeviceCall::BeginScene), 1);
    back.release();
    // Releasing the only reference unregisters the wrapper.
    EXPECT_EQ(renderer->getRenderTargetCount(), 0);
}

TEST_F(DeviceProtocolTest, ClearAddsStencilOnStencilDevices)
{
    ASSERT_TRUE(initWith([](platform::GfxProfile&) {}, false, true));
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    // On a stencil device, a clear of only the target also clears stencil. Opaque red packs as
    // alpha FF, red FF, green 00 and blue 00, which gives 0xFFFF0000.
    renderer->clear(Renderer::CLEAR_TARGET, Color(1.0f, 0.0f, 0.0f, 1.0f), 0, 1.0f);
    EXPECT_EQ(calls.count(DeviceCall::Clear, platform::ClearTarget | platform::ClearStencil), 1);
    EXPECT_EQ(calls.lastValue(DeviceCall::Clear, platform::ClearTarget | platform::ClearStencil), 0xFFFF0000u);
}

} // namespace

namespace {

// This forwards every message to the default handler, so the window does nothing of its own.
platform::LRESULT plainProc(platform::HWND hwnd, unsigned message, platform::WPARAM wParam, platform::LPARAM lParam)
{
    return platform::defWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(DeviceProtocolTest, WindowedDeviceTakesTheClientSizeAndPresentsIntoTheWindow)
{
    // The adapter is created before the window, the same order init expects at start-up.
    destroyRenderer();
    // As at start-up: the adapter object first, then the window.
    platform::Gfx* gfx = platform::Gfx::create();
    ASSERT_NE(gfx, nullptr);
    Renderer::setGlobalDirect3D(gfx);
    ASSERT_TRUE(platform::registerClass("RendererTestWindow", plainProc));
    platform::HWND hwnd = platform::createWindowEx(0, "RendererTestWindow", "renderer", platform::WS_OVERLAPPEDWINDOW,
                                                   platform::CW_USEDEFAULT, platform::CW_USEDEFAULT, 160, 120, nullptr,
                                                   nullptr);
    ASSERT_NE(hwnd, nullptr);
    platform::showWindow(hwnd, platform::SW_SHOW);
    renderer = new Renderer();
    TextureFormat format;
    format.set32Bit(false);
    ASSERT_TRUE(renderer->init(hwnd, 160, 120, false, false, false, format, 0, 0, 0));
    const platform::SurfaceDesc desc = backBufferDesc();
    // The back buffer takes the window's 160 x 120, not the fixture's 64 x 48.
    EXPECT_EQ(desc.width, 160u);
    EXPECT_EQ(desc.height, 120u);
    renderer->beginScene();
    renderer->clear(Renderer::CLEAR_TARGET, Color(0.0f, 1.0f, 0.0f, 1.0f), 0, 1.0f);
    renderer->endScene();
    // With a real window, present returns false, meaning the device was not lost.
    EXPECT_FALSE(renderer->present());
    // A target that outlives the Renderer lets go of it quietly.
    SmartPtr<RenderTarget> back = renderer->getTarget();
    destroyRenderer();
    // Once the renderer is destroyed, the surviving target has dropped both its renderer and its
    // color surface, so only the SmartPtr release remains.
    EXPECT_EQ(back->getRenderer(), nullptr);
    EXPECT_EQ(back->getColorSurface(), nullptr);
    back.release();
    platform::destroyWindow(hwnd);
}

} // namespace
