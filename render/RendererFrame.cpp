// The Renderer's frames: scenes, clear, present, the lost device, reset, resize and full screen.

#include "render/RendererInternal.h"

#include "core/Debug.h"
#include "platform/gfx/Device.h"
#include "platform/win/Window.h"
#include "render/RenderTarget.h"

namespace {

// Where the window was before it went full screen, for the way back.
long savedWindowStyle = 0;
platform::RECT savedWindowRect;
platform::RECT savedClientRect;
constexpr unsigned kSysMenuStyle = 0x00080000u;

} // namespace

namespace rendererInternal {

void enterFullScreenWindow(const WindowDesc& wd)
{
    // The style and both rectangles are saved before the style is overwritten on the next line, so
    // the saved style is the windowed one that setFullScreen restores on the way back; entering
    // twice without leaving would save the popup style instead.
    savedWindowStyle = platform::getWindowLong(wd.window, platform::GWL_STYLE);
    platform::getWindowRect(wd.window, savedWindowRect);
    platform::getClientRect(wd.window, savedClientRect);
    platform::setWindowLong(wd.window, platform::GWL_STYLE,
                            long(platform::WS_POPUP | platform::WS_VISIBLE | kSysMenuStyle));
    platform::setFullScreen(wd.window, platform::FullScreenMode::Exclusive, wd.backBufferWidth, wd.backBufferHeight,
                            wd.refreshRate);
}

} // namespace rendererInternal

using rendererInternal::enterFullScreenWindow;

void Renderer::beginScene()
{
    // The observer is told before the device check, so a request is reported even when there is no
    // device; QuietRequests then raises quietDepth so the texture unbinding and state resets below
    // go unreported.
    notify(RendererRequest::BEGIN_SCENE);
    if (!device)
        return;
    QuietRequests quiet(*this);
    VertexBuffer::forgetCurrent();
    IndexBuffer::forgetCurrent();
    culling.newScene();
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        setTexture(stage, nullptr);
    resetRenderStates();
    resetTextureStates();
    device->beginScene();
    // Defer mode returns to 1 at each scene start only while CHANGEABLE_DEFERMODE allows it; a
    // locked mode keeps its value across scenes.
    if (changeable[CHANGEABLE_DEFERMODE])
        deferMode = 1;
    // The deferred lists are emptied at both the start and the end of a scene, so nothing recorded
    // outside a scene is drawn later.
    resetDeferredLists();
}

void Renderer::endScene()
{
    notify(RendererRequest::END_SCENE);
    if (!device)
        return;
    QuietRequests quiet(*this);
    // Deferred triangles are drawn before device->endScene so they still fall inside the scene,
    // and under QuietRequests, so the observer does not see those draws.
    drawDeferred();
    device->endScene();
    resetDeferredLists();
}

void Renderer::clear(int flags, const Color& color, int, float depth)
{
    // The request is built only when an observer is set, since it holds a pointer to the caller's
    // color.
    if (observer) {
        RendererRequest request(RendererRequest::CLEAR, 0, uint32_t(flags));
        request.color = &color;
        request.depth = depth;
        notify(request);
    }
    if (!device)
        return;
    uint32_t d3dFlags = 0;
    if (flags & CLEAR_TARGET)
        d3dFlags |= platform::ClearTarget;
    if (flags & CLEAR_ZBUFFER)
        d3dFlags |= platform::ClearZBuffer;
    // Stencil is cleared whenever the window has a stencil buffer, even if the caller did not ask
    // for it.
    if ((flags & CLEAR_STENCIL) || windowDesc->stencil)
        d3dFlags |= platform::ClearStencil;
    // No rectangles are given, so the whole target is cleared, and the stencil clear value is 128.
    device->clear(0, nullptr, d3dFlags, color.getARGB(), depth, 128);
}

bool Renderer::present()
{
    if (!device)
        return false;
    // True means only that the device was lost; no device and any other present result both give
    // false.
    if (device->present() == platform::HResult::DeviceLost) {
        debugLine("Renderer::present", "deviceLost");
        return true;
    }
    return false;
}

bool Renderer::respondToLostDevice()
{
    if (!device)
        return false;
    // The cooperative level is queried up to three times, and each query can answer differently;
    // true tells the caller to skip this frame.
    platform::HResult r = device->testCooperativeLevel();
    if (r != platform::HResult::DeviceLost && r != platform::HResult::DeviceNotReset)
        return false;
    if (device->testCooperativeLevel() == platform::HResult::DeviceLost)
        return true;
    if (device->testCooperativeLevel() == platform::HResult::DeviceNotReset) {
        if (reset())
            return false;
        // Skip this frame; the next one tries again.
        debugLine("Renderer::respondToLostDevice", "cannot reset");
        return true;
    }
    // Reached when the third query no longer reports DeviceNotReset, for example because the
    // device was lost again between queries.
    debugLine("Renderer::respondToLostDevice", "cannot reset");
    return true;
}

bool Renderer::reset()
{
    if (!device)
        return false;
    WindowDesc& wd = *windowDesc;
    platform::PresentParameters pp{};
    pp.windowed = !wd.fullScreen;
    pp.backBufferFormat = wd.displayFormat;
    pp.backBufferCount = 1;
    pp.multiSampleType = uint32_t(wd.multiSampleType);
    pp.swapEffect = platform::SwapEffect::Discard;
    pp.deviceWindow = wd.window ? static_cast<void*>(platform::sdlWindowOf(wd.window)) : nullptr;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = wd.depthStencilFormat;
    if (wd.fullScreen) {
        pp.backBufferWidth = uint32_t(wd.backBufferWidth);
        pp.backBufferHeight = uint32_t(wd.backBufferHeight);
        pp.fullScreenRefreshRate = uint32_t(wd.refreshRate);
    } else {
        pp.backBufferWidth = uint32_t(wd.width);
        pp.backBufferHeight = uint32_t(wd.height);
    }

    // Every render target is released before the device reset and created again only after a
    // successful one; on failure they all stay released.
    for (int i = 0; i < renderTargets.getSize(); ++i)
        renderTargets[i]->release();
    // The count rises on every attempt, including failed ones.
    ++deviceResetCount;
    if (platform::failed(device->reset(&pp)))
        return false;
    // Re-creating a target may register (and drop) a back-buffer wrapper: walk by index.
    for (int i = 0; i < renderTargets.getSize(); ++i)
        renderTargets[i]->create();

    // The view port always takes the window size, even in full screen, and keeps the current depth
    // range.
    ViewPort vp(0.0f, 0.0f, float(wd.width), float(wd.height), viewPort.minZ, viewPort.maxZ);
    setViewPort(vp);
    return true;
}

void Renderer::resize(int width, int height)
{
    // Each side is clamped to at least 4: resize(0, 600) gives 4×600 before the reset.
    windowDesc->width = width < 4 ? 4 : width;
    windowDesc->height = height < 4 ? 4 : height;
    reset();
}

void Renderer::setFullScreen(bool fullScreen, int width, int height, bool noReset)
{
    WindowDesc& wd = *windowDesc;
    wd.width = width;
    wd.height = height;
    wd.fullScreen = fullScreen;
    const bool hasWindow = wd.window && platform::isWindow(wd.window);
    if (fullScreen) {
        if (hasWindow)
            enterFullScreenWindow(wd);
        // Full screen shows the back-buffer format, while windowed mode goes back to the desktop
        // format, so the reset below builds its back buffer from that choice.
        wd.displayFormat = wd.backBufferFormat;
    } else {
        if (hasWindow) {
            platform::setFullScreen(wd.window, platform::FullScreenMode::Windowed);
            platform::setWindowLong(wd.window, platform::GWL_STYLE, savedWindowStyle);
        }
        wd.displayFormat = wd.desktopFormat;
    }
    // With noReset the new mode is only recorded, and the device keeps its old parameters until
    // the next reset.
    if (!noReset)
        reset();
    if (!fullScreen && hasWindow) {
        // The saved client rectangle is grown to the outer size for the saved style, then placed
        // at the saved window's top-left corner.
        platform::RECT rect = savedClientRect;
        platform::adjustWindowRect(rect, unsigned(savedWindowStyle), false);
        platform::setWindowPos(wd.window, platform::HWND_TOPMOST, savedWindowRect.left, savedWindowRect.top,
                               rect.right - rect.left, rect.bottom - rect.top, platform::SWP_SHOWWINDOW);
    }
}
