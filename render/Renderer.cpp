// The Renderer's creation: the entry point's graphics object, the device's creation and caps,
// the observer's reports, construction and destruction.

#include "render/RendererInternal.h"

#include "core/Debug.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Gfx.h"
#include "platform/win/Window.h"
#include "render/RenderTarget.h"

int Renderer::facesDrawn = 0;
int Renderer::deviceResetCount = 0;

using rendererInternal::enterFullScreenWindow;
using rendererInternal::kUnknown;

namespace {

// The adapter object the entry point hands over. init copies it into direct3D, and the destructor
// clears this pointer when it releases that same object, so a later init cannot take a released
// one.
platform::Gfx* globalDirect3D = nullptr;

// Reads the adapter's current display mode into mode. A failure is reported through fatalError and
// becomes false, so callers just stop.
bool readDesktopMode(platform::Gfx* gfx, uint32_t adapter, platform::DisplayMode& mode)
{
    if (platform::failed(gfx->getAdapterDisplayMode(adapter, &mode))) {
        fatalError("Unable to detect Desktop DisplayMode");
        return false;
    }
    return true;
}

// The HAL device must take `format` as display and back-buffer format and render into it.
bool checkRenderFormat(platform::Gfx* gfx, uint32_t adapter, platform::Format format, bool windowed)
{
    if (platform::failed(gfx->checkDeviceType(adapter, platform::DeviceType::Hal, format, format, windowed))) {
        fatalError("Unable to assign windowed device");
        return false;
    }
    // Being accepted as a display format is not enough: the same format must also be usable as a
    // render-target surface, since the back buffer is drawn into.
    if (platform::failed(gfx->checkDeviceFormat(adapter, platform::DeviceType::Hal, format,
                                                platform::UsageRenderTarget, platform::ResourceType::Surface,
                                                format))) {
        fatalError("Unable to assign windowed device check");
        return false;
    }
    return true;
}

} // namespace

void Renderer::setGlobalDirect3D(platform::Gfx* gfx) { globalDirect3D = gfx; }
platform::Gfx* Renderer::getGlobalDirect3D() { return globalDirect3D; }

// Reports go out only when an observer is set and no QuietRequests scope is open (quietDepth 0),
// so the Renderer's own inner calls stay silent.
void Renderer::notify(const RendererRequest& request) const
{
    if (observer && quietDepth == 0)
        observer->onRequest(request);
}

void Renderer::notify(RendererRequest::Kind kind, int index, uint32_t value) const
{
    if (observer && quietDepth == 0)
        observer->onRequest(RendererRequest(kind, index, value));
}

// Every pending and applied state starts as kUnknown with its known flag false, so no state counts
// as already on the device. The changeable flags all start false, and init turns on the defer
// mode's.
Renderer::Renderer() : windowDesc(new WindowDesc())
{
    for (int i = 0; i < RS_COUNT; ++i) {
        pendingRenderStates[i] = appliedRenderStates[i] = kUnknown;
        renderStateKnown[i] = false;
    }
    for (int s = 0; s < STAGE_COUNT; ++s)
        for (int i = 0; i < TSS_COUNT; ++i) {
            pendingStageStates[s][i] = appliedStageStates[s][i] = kUnknown;
            stageStateKnown[s][i] = false;
        }
    for (int i = 0; i < CHANGEABLE_COUNT; ++i)
        changeable[i] = false;
}

Renderer::~Renderer()
{
    // For each stage that still names a texture, only the record and the device stage are cleared;
    // the texture's resetStageStates is not called.
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        if (RenderTexture::getBound(stage)) {
            RenderTexture::setBound(stage, nullptr);
            if (device)
                device->setTexture(uint32_t(stage), nullptr);
        }
    }
    // Targets still held elsewhere must not call back into a destroyed Renderer.
    for (int i = 0; i < renderTargets.getSize(); ++i)
        renderTargets[i]->detachRenderer();
    renderTargets.setSize(0);
    // Must come before stateBlocks is emptied, because it releases each deferred material's block
    // by its slot in that array.
    resetDeferredLists();
    stateBlocks.setSize(0);
    sortedIndices.release();
    delete windowDesc;
    windowDesc = nullptr;
    // The device is released before the adapter object that created it.
    if (device) {
        device->release();
        device = nullptr;
    }
    if (direct3D) {
        if (globalDirect3D == direct3D)
            globalDirect3D = nullptr;
        direct3D->release();
        direct3D = nullptr;
    }
}

// Copies the request into windowDesc, takes the global adapter, and creates a windowed or
// full-screen device; it then reads caps and requests default states. Returns false when there is
// no global adapter or after a fatal error in the checks or the creation.
bool Renderer::init(platform::HWND window, int width, int height, bool fullScreen, bool stencil,
                    bool softwareVertexProcessing, TextureFormat backBufferFormat, int adapter, int refreshRate,
                    int antialias)
{
    WindowDesc& wd = *windowDesc;
    wd.fullScreen = fullScreen;
    wd.stencil = stencil;
    wd.width = width;
    wd.height = height;
    wd.window = window;
    wd.softwareVertexProcessing = softwareVertexProcessing;
    wd.adapter = adapter;
    wd.refreshRate = refreshRate;
    // Only 2, 4, 8 and 12 samples are kept; any other value, such as 6 or 1, turns multisampling
    // off (0).
    wd.multiSampleType = (antialias == 2 || antialias == 4 || antialias == 8 || antialias == 12) ? antialias : 0;
    // In windowed mode these recorded sizes stay 640 x 480 whatever width and height say;
    // checkWindowedDevice sizes its buffer from the window or from width and height instead.
    wd.backBufferWidth = fullScreen ? width : 640;
    wd.backBufferHeight = fullScreen ? height : 480;
    // The supported-texture table is not filled before the device exists, and a back buffer is
    // not a texture: take the format the request names.
    wd.backBufferFormat = TextureFormat::toD3DFormat(backBufferFormat.getRequestedIndex());

    // The Renderer takes over the entry point's reference and releases it at destruction.
    direct3D = globalDirect3D;
    // With no global adapter, init fails without a fatal error and device stays null.
    if (!direct3D)
        return false;

    platform::PresentParameters pp{};
    const bool created = fullScreen ? checkFullScreenDevice(pp) : checkWindowedDevice(pp);
    if (!created)
        return false;

    // Caps are read only once a device exists, and the state defaults come after them.
    readCaps();
    resetRenderStates();
    resetTextureStates();
    // Only a successful init lets setDeferMode change the mode; before it, every request is
    // refused.
    changeable[CHANGEABLE_DEFERMODE] = true;
    globalObjectTransform.setIdentity();
    globalViewTransform.setIdentity();
    mirror = false;
    viewFlipY = false;
    return true;
}

// Picks D24S8 when a stencil was asked for and D16 otherwise. It checks that the adapter accepts
// that format as a depth-stencil surface and that it matches format, then has the device create it
// automatically and records it in windowDesc.
bool Renderer::checkDepthFormat(platform::PresentParameters& pp, platform::Format format)
{
    WindowDesc& wd = *windowDesc;
    const uint32_t adapter = uint32_t(wd.adapter);
    const platform::Format depth = wd.stencil ? platform::Format::D24S8 : platform::Format::D16;
    if (platform::failed(direct3D->checkDeviceFormat(adapter, platform::DeviceType::Hal, format,
                                                     platform::UsageDepthStencil, platform::ResourceType::Surface,
                                                     depth))) {
        fatalError(wd.stencil ? "Unable to use 32Bit 8-Stencil 24-Depth disable Shadows" : "Unable to use 16Bit 16-Depth");
        return false;
    }
    if (platform::failed(direct3D->checkDepthStencilMatch(adapter, platform::DeviceType::Hal, format, format, depth))) {
        fatalError(wd.stencil ? "Unable to use 32Bit 8-Stencil 24-Depth 2 disable Shadows"
                              : "Unable to use 16Bit 16-Depth 2");
        return false;
    }
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = depth;
    wd.depthStencilFormat = depth;
    return true;
}

// A windowed device always uses the desktop's current format for display and back buffer, whatever
// format init was given, and records that format in all three windowDesc fields.
bool Renderer::checkWindowedDevice(platform::PresentParameters& pp)
{
    WindowDesc& wd = *windowDesc;
    const uint32_t adapter = uint32_t(wd.adapter);
    pp = platform::PresentParameters{};
    pp.windowed = true;
    pp.backBufferCount = 1;

    platform::DisplayMode mode{};
    if (!readDesktopMode(direct3D, adapter, mode))
        return false;
    const platform::Format desktop = mode.format;
    if (!checkRenderFormat(direct3D, adapter, desktop, true) || !checkDepthFormat(pp, desktop))
        return false;

    pp.backBufferFormat = desktop;
    // 0 x 0 means the window's client size; a headless device has no window to ask.
    const bool hasWindow = wd.window && platform::sdlWindowOf(wd.window);
    // For example, with a window the back buffer is 0 x 0 and follows the client area; headless at
    // 800 x 600 it is 800 x 600.
    pp.backBufferWidth = hasWindow ? 0 : uint32_t(wd.width);
    pp.backBufferHeight = hasWindow ? 0 : uint32_t(wd.height);
    pp.swapEffect = platform::SwapEffect::Discard;
    pp.deviceWindow = hasWindow ? static_cast<void*>(platform::sdlWindowOf(wd.window)) : nullptr;
    pp.multiSampleType = uint32_t(wd.multiSampleType);
    wd.displayFormat = desktop;
    wd.desktopFormat = desktop;
    wd.backBufferFormat = desktop;
    wd.swapEffect = 1;
    return createDevice(pp, wd.adapter);
}

// A full-screen device uses the back-buffer format init took from the request, plus the recorded
// size, refresh rate and multisampling. Only after the device exists are width, height and the
// window switched to full screen.
bool Renderer::checkFullScreenDevice(platform::PresentParameters& pp)
{
    WindowDesc& wd = *windowDesc;
    const uint32_t adapter = uint32_t(wd.adapter);
    pp = platform::PresentParameters{};
    pp.windowed = false;
    pp.backBufferCount = 1;

    platform::DisplayMode mode{};
    if (!readDesktopMode(direct3D, adapter, mode))
        return false;
    wd.desktopFormat = mode.format;
    const platform::Format format = wd.backBufferFormat;
    if (!checkRenderFormat(direct3D, adapter, format, false) || !checkDepthFormat(pp, format))
        return false;

    pp.backBufferFormat = format;
    pp.backBufferWidth = uint32_t(wd.backBufferWidth);
    pp.backBufferHeight = uint32_t(wd.backBufferHeight);
    pp.fullScreenRefreshRate = uint32_t(wd.refreshRate);
    pp.swapEffect = platform::SwapEffect::Discard;
    SDL_Window* sdl = wd.window ? platform::sdlWindowOf(wd.window) : nullptr;
    pp.deviceWindow = sdl;
    pp.multiSampleType = uint32_t(wd.multiSampleType);
    wd.displayFormat = format;
    wd.swapEffect = 1;
    if (!createDevice(pp, wd.adapter))
        return false;

    // width and height follow the back-buffer size the device was just created with.
    wd.width = wd.backBufferWidth;
    wd.height = wd.backBufferHeight;
    wd.fullScreen = true;
    if (wd.window && platform::isWindow(wd.window))
        enterFullScreenWindow(wd);
    return true;
}

// When software vertex processing is asked for, only that one creation is tried. Otherwise the
// flags are tried from pure hardware device down to software, and the first that succeeds wins.
bool Renderer::createDevice(platform::PresentParameters& pp, int adapter)
{
    void* window = pp.deviceWindow;
    if (windowDesc->softwareVertexProcessing) {
        if (platform::succeeded(direct3D->createDevice(uint32_t(adapter), platform::DeviceType::Hal, window,
                                                       platform::CreateSoftwareVertexProcessing, &pp, &device)))
            return true;
    } else {
        const uint32_t tries[4] = {
            platform::CreateHardwareVertexProcessing | platform::CreatePureDevice,
            platform::CreateHardwareVertexProcessing,
            platform::CreateMixedVertexProcessing,
            platform::CreateSoftwareVertexProcessing,
        };
        for (uint32_t flags : tries)
            if (platform::succeeded(
                    direct3D->createDevice(uint32_t(adapter), platform::DeviceType::Hal, window, flags, &pp, &device)))
                return true;
    }
    // Once every attempt has failed, the device pointer is cleared, so hasDevice reports false.
    device = nullptr;
    fatalError("Couldn't create Direct3D-Device");
    return false;
}

// Without a device the caps struct stays zeroed, so every limit becomes 0 and every feature false,
// overriding RendererCaps's own defaults.
void Renderer::readCaps()
{
    platform::Caps c{};
    if (device)
        device->getDeviceCaps(&c);
    caps.maxVertexBlendMatrixIndex = int(c.maxVertexBlendMatrixIndex);
    caps.maxVertexIndex = int(c.maxVertexIndex);
    caps.maxPrimitiveCount = int(c.maxPrimitiveCount);
    caps.maxActiveLights = int(c.maxActiveLights);
    caps.maxTextureBlendStages = int(c.maxTextureBlendStages);
    caps.dot3 = (c.textureOpCaps & platform::TexOpCapsDotProduct3) != 0;
    caps.bumpMapping = (c.textureOpCaps & platform::TexOpCapsBumpEnvMap) != 0;
    caps.bumpMappingLuminance = (c.textureOpCaps & platform::TexOpCapsBumpEnvMapLuminance) != 0;
    caps.vertexFog = (c.rasterCaps & platform::RasterCapsFogVertex) != 0;
    caps.rangeFog = (c.rasterCaps & platform::RasterCapsFogRange) != 0;
    caps.tableFog = (c.rasterCaps & platform::RasterCapsFogTable) != 0;
    caps.maxTextureWidth = int(c.maxTextureWidth);
    caps.maxTextureHeight = int(c.maxTextureHeight);
    // Runs last, with the device in place, to fill the supported texture formats.
    TextureFormat::checkTextureFormats(*this);
}

int Renderer::getAdapter() const { return windowDesc->adapter; }
// Points into windowDesc, so it is valid only while this Renderer lives.
const platform::Format* Renderer::getAdapterFormat() const { return &windowDesc->displayFormat; }
bool Renderer::isFullScreen() const { return windowDesc->fullScreen; }
