// Sections (each behind a ruled heading): helpers and the observer; Creation; Frame (scenes,
// clear, present, lost device, reset, full screen); States (pending values, the mirror, the
// frame defaults); Transforms; Textures and targets (with pixel shaders and the resource
// factories); Drawing (indexed, deferred and sorted, lines, state blocks); Lights and material.

#include "render/Renderer.h"

#include "core/Debug.h"
#include "core/MathHelpers.h"
#include "core/String.h"
#include "platform/gfx/BaseTexture.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/Surface.h"
#include "platform/win/Window.h"
#include "render/DeferGroup.h"
#include "render/Light.h"
#include "render/OTable.h"
#include "render/CubeTexture.h"
#include "render/DepthTarget.h"
#include "render/Dot3Texture.h"
#include "render/RenderTarget.h"
#include "render/SphereTexture.h"
#include "render/Texture.h"
#include "render/UVBumpTexture.h"

#include <cmath>
#include <cstring>

int Renderer::facesDrawn = 0;
int Renderer::deviceResetCount = 0;

namespace {

platform::Gfx* globalDirect3D = nullptr;

// Where the window was before it went full screen, for the way back.
long savedWindowStyle = 0;
platform::RECT savedWindowRect;
platform::RECT savedClientRect;
constexpr unsigned kSysMenuStyle = 0x00080000u;

constexpr uint32_t kUnknown = 0xFFFFFFFFu;

using platform::RenderStateType;
using platform::TextureStageStateType;

// Device state of each engine render state, and whether the engine value is the device's
// value minus one (comparisons, blend factors, stencil operations, cull, shade and fill).
struct RenderStateMapping {
    RenderStateType type;
    bool plusOne;
};

const RenderStateMapping kRenderStateMap[RS_COUNT] = {
    {RenderStateType::ZWriteEnable, false},
    {RenderStateType::ZFunc, true},
    {RenderStateType::ZBias, false},
    {RenderStateType::CullMode, true},
    {RenderStateType::Lighting, false},
    {RenderStateType::ShadeMode, true},
    {RenderStateType::FillMode, true},
    {RenderStateType::Ambient, false},
    {RenderStateType::AlphaTestEnable, false},
    {RenderStateType::SrcBlend, true},
    {RenderStateType::DestBlend, true},
    {RenderStateType::AlphaBlendEnable, false},
    {RenderStateType::BlendOp, false},
    {RenderStateType::VertexBlend, false},
    {RenderStateType::IndexedVertexBlendEnable, false},
    {RenderStateType::PointSpriteEnable, false},
    {RenderStateType::PointSize, false},
    {RenderStateType::PointScaleEnable, false},
    {RenderStateType::PointSizeMin, false},
    {RenderStateType::PointSizeMax, false},
    {RenderStateType::PointScaleA, false},
    {RenderStateType::PointScaleB, false},
    {RenderStateType::PointScaleC, false},
    {RenderStateType::TextureFactor, false},
    {RenderStateType::SpecularEnable, false},
    {RenderStateType::ClipPlaneEnable, false},
    {RenderStateType::NormalizeNormals, false},
    {RenderStateType::LocalViewer, false},
    {RenderStateType::StencilEnable, false},
    {RenderStateType::StencilFail, true},
    {RenderStateType::StencilZFail, true},
    {RenderStateType::StencilPass, true},
    {RenderStateType::StencilFunc, true},
    {RenderStateType::StencilRef, false},
    {RenderStateType::StencilMask, false},
    {RenderStateType::StencilWriteMask, false},
    {RenderStateType::FogEnable, false},
    {RenderStateType::FogColor, false},
    {RenderStateType::FogVertexMode, false},
    {RenderStateType::RangeFogEnable, false},
    {RenderStateType::FogStart, false},
    {RenderStateType::FogEnd, false},
    {RenderStateType::AlphaTestEnable, false},
    {RenderStateType::AlphaFunc, true},
    {RenderStateType::AlphaRef, false},
    {RenderStateType::ColorWriteEnable, false},
    {RenderStateType::MultiSampleAntiAlias, false},
};

const TextureStageStateType kStageStateMap[TSS_COUNT] = {
    TextureStageStateType::AddressU,      TextureStageStateType::AddressV,
    TextureStageStateType::AddressW,      TextureStageStateType::BorderColor,
    TextureStageStateType::MagFilter,     TextureStageStateType::MinFilter,
    TextureStageStateType::MipFilter,     TextureStageStateType::MipMapLodBias,
    TextureStageStateType::TexCoordIndex, TextureStageStateType::TextureTransformFlags,
    TextureStageStateType::ColorOp,       TextureStageStateType::AlphaOp,
    TextureStageStateType::ColorArg1,     TextureStageStateType::ColorArg2,
    TextureStageStateType::AlphaArg1,     TextureStageStateType::AlphaArg2,
    TextureStageStateType::BumpEnvMat00,  TextureStageStateType::BumpEnvMat01,
    TextureStageStateType::BumpEnvMat10,  TextureStageStateType::BumpEnvMat11,
};

uint32_t mapStageState(int stage, int state, uint32_t value)
{
    switch (state) {
    case TSS_ADDRESSU:
    case TSS_ADDRESSV:
    case TSS_ADDRESSW:
    case TSS_COLOROP:
    case TSS_ALPHAOP:
        return value + 1;
    case TSS_TEXCOORDINDEX:
        // The generation mode above, the stage's own coordinate set below.
        return value * uint32_t(platform::TciCameraSpaceNormal) | uint32_t(stage);
    case TSS_TEXTURETRANSFORMFLAGS:
        return (value & 7u) | ((value & 8u) ? uint32_t(platform::TtffProjected) : 0u);
    default:
        return value;
    }
}

platform::Matrix toDevice(const Matrix& m)
{
    platform::Matrix r;
    std::memcpy(r.m, m.m, sizeof r.m);
    return r;
}

platform::ColorValue toDevice(const Color& c) { return platform::ColorValue{c.r, c.g, c.b, c.a}; }

int roundToInt(float v) { return int(std::floor(v + 0.5f)); }

// A mirrored view turns the winding round: clockwise culling becomes counter-clockwise.
uint32_t mirroredCull(uint32_t cull)
{
    if (cull == CULL_CW)
        return CULL_CCW;
    if (cull == CULL_CCW)
        return CULL_CW;
    return cull;
}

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
    if (platform::failed(gfx->checkDeviceFormat(adapter, platform::DeviceType::Hal, format,
                                                platform::UsageRenderTarget, platform::ResourceType::Surface,
                                                format))) {
        fatalError("Unable to assign windowed device check");
        return false;
    }
    return true;
}

// Keeps the window's style and place for the way back, then makes it an exclusive full-screen popup.
void enterFullScreenWindow(const WindowDesc& wd)
{
    savedWindowStyle = platform::getWindowLong(wd.window, platform::GWL_STYLE);
    platform::getWindowRect(wd.window, savedWindowRect);
    platform::getClientRect(wd.window, savedClientRect);
    platform::setWindowLong(wd.window, platform::GWL_STYLE,
                            long(platform::WS_POPUP | platform::WS_VISIBLE | kSysMenuStyle));
    platform::setFullScreen(wd.window, platform::FullScreenMode::Exclusive, wd.backBufferWidth, wd.backBufferHeight,
                            wd.refreshRate);
}

} // namespace

void Renderer::setGlobalDirect3D(platform::Gfx* gfx) { globalDirect3D = gfx; }
platform::Gfx* Renderer::getGlobalDirect3D() { return globalDirect3D; }

struct Renderer::QuietRequests {
    explicit QuietRequests(Renderer& owner) : renderer(owner) { ++renderer.quietDepth; }
    ~QuietRequests() { --renderer.quietDepth; }
    QuietRequests(const QuietRequests&) = delete;
    QuietRequests& operator=(const QuietRequests&) = delete;
    Renderer& renderer;
};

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
    resetDeferredLists();
    stateBlocks.setSize(0);
    sortedIndices.release();
    delete windowDesc;
    windowDesc = nullptr;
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

// ---------------------------------------------------------------------------------------------
// Creation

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
    wd.multiSampleType = (antialias == 2 || antialias == 4 || antialias == 8 || antialias == 12) ? antialias : 0;
    wd.backBufferWidth = fullScreen ? width : 640;
    wd.backBufferHeight = fullScreen ? height : 480;
    // The supported-texture table is not filled before the device exists, and a back buffer is
    // not a texture: take the format the request names.
    wd.backBufferFormat = TextureFormat::toD3DFormat(backBufferFormat.getRequestedIndex());

    // The Renderer takes over the entry point's reference and releases it at destruction.
    direct3D = globalDirect3D;
    if (!direct3D)
        return false;

    platform::PresentParameters pp{};
    const bool created = fullScreen ? checkFullScreenDevice(pp) : checkWindowedDevice(pp);
    if (!created)
        return false;

    readCaps();
    resetRenderStates();
    resetTextureStates();
    changeable[CHANGEABLE_DEFERMODE] = true;
    globalObjectTransform.setIdentity();
    globalViewTransform.setIdentity();
    mirror = false;
    viewFlipY = false;
    return true;
}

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

    wd.width = wd.backBufferWidth;
    wd.height = wd.backBufferHeight;
    wd.fullScreen = true;
    if (wd.window && platform::isWindow(wd.window))
        enterFullScreenWindow(wd);
    return true;
}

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
    device = nullptr;
    fatalError("Couldn't create Direct3D-Device");
    return false;
}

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
    TextureFormat::checkTextureFormats(*this);
}

int Renderer::getAdapter() const { return windowDesc->adapter; }
const platform::Format* Renderer::getAdapterFormat() const { return &windowDesc->displayFormat; }
bool Renderer::isFullScreen() const { return windowDesc->fullScreen; }

// ---------------------------------------------------------------------------------------------
// Frame

void Renderer::beginScene()
{
    notify(RendererRequest::BEGIN_SCENE);
    if (!device)
        return;
    QuietRequests quiet(*this);
    VertexBuffer::forgetCurrent();
    IndexBuffer::forgetCurrent();
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        setTexture(stage, nullptr);
    resetRenderStates();
    resetTextureStates();
    device->beginScene();
    if (changeable[CHANGEABLE_DEFERMODE])
        deferMode = 1;
    resetDeferredLists();
}

void Renderer::endScene()
{
    notify(RendererRequest::END_SCENE);
    if (!device)
        return;
    QuietRequests quiet(*this);
    drawDeferred();
    device->endScene();
    resetDeferredLists();
}

void Renderer::clear(int flags, const Color& color, int, float depth)
{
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
    if ((flags & CLEAR_STENCIL) || windowDesc->stencil)
        d3dFlags |= platform::ClearStencil;
    device->clear(0, nullptr, d3dFlags, color.getARGB(), depth, 128);
}

bool Renderer::present()
{
    if (!device)
        return false;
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

    for (int i = 0; i < renderTargets.getSize(); ++i)
        renderTargets[i]->release();
    ++deviceResetCount;
    if (platform::failed(device->reset(&pp)))
        return false;
    // Re-creating a target may register (and drop) a back-buffer wrapper: walk by index.
    for (int i = 0; i < renderTargets.getSize(); ++i)
        renderTargets[i]->create();

    ViewPort vp(0.0f, 0.0f, float(wd.width), float(wd.height), viewPort.minZ, viewPort.maxZ);
    setViewPort(vp);
    return true;
}

void Renderer::resize(int width, int height)
{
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
        wd.displayFormat = wd.backBufferFormat;
    } else {
        if (hasWindow) {
            platform::setFullScreen(wd.window, platform::FullScreenMode::Windowed);
            platform::setWindowLong(wd.window, platform::GWL_STYLE, savedWindowStyle);
        }
        wd.displayFormat = wd.desktopFormat;
    }
    if (!noReset)
        reset();
    if (!fullScreen && hasWindow) {
        platform::RECT rect = savedClientRect;
        platform::adjustWindowRect(rect, unsigned(savedWindowStyle), false);
        platform::setWindowPos(wd.window, platform::HWND_TOPMOST, savedWindowRect.left, savedWindowRect.top,
                               rect.right - rect.left, rect.bottom - rect.top, platform::SWP_SHOWWINDOW);
    }
}

// ---------------------------------------------------------------------------------------------
// States

void Renderer::setRenderState(RenderState state, uint32_t value)
{
    const bool accepted = state >= 0 && state < RS_COUNT && changeable[state];
    if (observer) {
        RendererRequest request(RendererRequest::RENDER_STATE, int(state), value);
        request.refused = !accepted;
        notify(request);
    }
    if (!accepted)
        return;
    if (mirror && state == RS_CULLMODE)
        value = mirroredCull(value);
    pendingRenderStates[state] = value;
}

uint32_t Renderer::getRenderState(RenderState state) const
{
    return state >= 0 && state < RS_COUNT ? pendingRenderStates[state] : 0;
}

void Renderer::setTextureState(int stage, TextureStageState state, uint32_t value)
{
    const bool valid = stage >= 0 && stage < STAGE_COUNT && state >= 0 && state < TSS_COUNT;
    if (observer) {
        RendererRequest request(RendererRequest::TEXTURE_STATE, int(state), value);
        request.stage = stage;
        request.refused = !valid || !changeable[CHANGEABLE_STAGESTATES];
        notify(request);
    }
    if (!valid)
        return;
    if (changeable[CHANGEABLE_STAGESTATES])
        pendingStageStates[stage][state] = value;
}

uint32_t Renderer::getTextureState(int stage, TextureStageState state) const
{
    if (stage < 0 || stage >= STAGE_COUNT || state < 0 || state >= TSS_COUNT)
        return 0;
    return pendingStageStates[stage][state];
}

void Renderer::setStateChangeable(int index, bool on)
{
    notify(RendererRequest::STATE_CHANGEABLE, index, on ? 1u : 0u);
    if (index >= 0 && index < CHANGEABLE_COUNT)
        changeable[index] = on;
}

bool Renderer::isStateChangeable(int index) const
{
    return index >= 0 && index < CHANGEABLE_COUNT && changeable[index];
}

void Renderer::setMirror(bool on)
{
    notify(RendererRequest::MIRROR, 0, on ? 1u : 0u);
    if (on && !mirror && changeable[RS_CULLMODE])
        pendingRenderStates[RS_CULLMODE] = mirroredCull(pendingRenderStates[RS_CULLMODE]);
    mirror = on;
}

void Renderer::applyRenderStates()
{
    for (int i = 0; i < RS_COUNT; ++i)
        if (!renderStateKnown[i] || pendingRenderStates[i] != appliedRenderStates[i])
            applyRenderState(i, pendingRenderStates[i]);
}

void Renderer::applyTextureStates()
{
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        for (int i = 0; i < TSS_COUNT; ++i)
            if (!stageStateKnown[stage][i] || pendingStageStates[stage][i] != appliedStageStates[stage][i])
                setTextureStateP(stage, i, pendingStageStates[stage][i]);
}

void Renderer::applyRenderState(int state, uint32_t value)
{
    if (!device || (renderStateKnown[state] && value == appliedRenderStates[state]))
        return;
    const RenderStateMapping& map = kRenderStateMap[state];
    appliedRenderStates[state] = value;
    renderStateKnown[state] = true;
    device->setRenderState(map.type, map.plusOne ? value + 1 : value);
}

void Renderer::setTextureStateP(int stage, int state, uint32_t value)
{
    if (!device)
        return;
    if (stage >= caps.maxTextureBlendStages) {
        debugLine("Renderer::setTextureStateP", "Not enough texture blending stages");
        return;
    }
    if (stageStateKnown[stage][state] && value == appliedStageStates[stage][state])
        return;
    appliedStageStates[stage][state] = value;
    stageStateKnown[stage][state] = true;
    device->setTextureStageState(uint32_t(stage), kStageStateMap[state], mapStageState(stage, state, value));
}

void Renderer::resetRenderStates()
{
    for (int i = 0; i < RS_COUNT; ++i) {
        changeable[i] = true;
        appliedRenderStates[i] = kUnknown;
        renderStateKnown[i] = false;
    }
    uint32_t* p = pendingRenderStates;
    p[RS_ZWRITEENABLE] = 1;
    p[RS_ZFUNC] = CMP_LESSEQUAL;
    p[RS_ZBIAS] = 0;
    p[RS_CULLMODE] = mirror ? CULL_CW : CULL_CCW;
    p[RS_LIGHTING] = 0;
    p[RS_SHADEMODE] = SHADE_GOURAUD;
    p[RS_FILLMODE] = FILL_SOLID;
    p[RS_AMBIENT] = 0;
    p[RS_ALPHATESTENABLE] = 0;
    p[RS_SRCBLEND] = BLEND_ONE;
    p[RS_DESTBLEND] = BLEND_ONE;
    p[RS_ALPHABLENDENABLE] = 0;
    p[RS_BLENDOP] = BLENDOP_ADD;
    p[RS_VERTEXBLEND] = 0;
    p[RS_INDEXEDVERTEXBLENDENABLE] = 0;
    p[RS_POINTSPRITEENABLE] = 1;
    p[RS_POINTSIZE] = floatToDWord(0.1f);
    p[RS_POINTSCALEENABLE] = 1;
    p[RS_POINTSIZE_MIN] = floatToDWord(0.0f);
    p[RS_POINTSIZE_MAX] = floatToDWord(3000.0f);
    p[RS_POINTSCALE_A] = floatToDWord(0.0f);
    p[RS_POINTSCALE_B] = floatToDWord(0.0f);
    p[RS_POINTSCALE_C] = floatToDWord(1.0f);
    p[RS_TEXTUREFACTOR] = 0xFF000000u;
    p[RS_SPECULARENABLE] = 1;
    p[RS_CLIPPLANEENABLE] = 0;
    p[RS_NORMALIZENORMALS] = 1;
    p[RS_LOCALVIEWER] = 1;
    p[RS_STENCILENABLE] = 0;
    p[RS_STENCILFAIL] = STENCILOP_KEEP;
    p[RS_STENCILZFAIL] = STENCILOP_KEEP;
    p[RS_STENCILPASS] = STENCILOP_KEEP;
    p[RS_STENCILFUNC] = CMP_ALWAYS;
    p[RS_STENCILREF] = 0;
    p[RS_STENCILMASK] = 0xFFFFFFFFu;
    p[RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    p[RS_FOGENABLE] = 0;
    p[RS_FOGCOLOR] = 0;
    p[RS_FOGVERTEXMODE] = FOG_NONE;
    p[RS_RANGEFOGENABLE] = 0;
    p[RS_FOGSTART] = floatToDWord(0.0f);
    p[RS_FOGEND] = floatToDWord(0.0f);
    p[RS_ALPHATESTENABLE2] = 0;
    p[RS_ALPHAFUNC] = CMP_ALWAYS;
    p[RS_ALPHAREF] = 0;
    p[RS_COLORWRITEENABLE] = 15;
    p[RS_MULTISAMPLEANTIALIAS] = windowDesc->multiSampleType != 0 ? 1 : 0;
    applyRenderStates();
}

void Renderer::resetTextureStates()
{
    notify(RendererRequest::RESET_TEXTURE_STATES);
    changeable[CHANGEABLE_TEXTURE] = true;
    changeable[CHANGEABLE_STAGESTATES] = true;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        uint32_t* p = pendingStageStates[stage];
        for (int i = 0; i < TSS_COUNT; ++i) {
            appliedStageStates[stage][i] = kUnknown;
            stageStateKnown[stage][i] = false;
        }
        p[TSS_ADDRESSU] = TADDRESS_WRAP;
        p[TSS_ADDRESSV] = TADDRESS_WRAP;
        p[TSS_ADDRESSW] = TADDRESS_WRAP;
        p[TSS_BORDERCOLOR] = 0xFF000000u;
        p[TSS_MAGFILTER] = TEXF_LINEAR;
        p[TSS_MINFILTER] = TEXF_LINEAR;
        p[TSS_MIPFILTER] = TEXF_LINEAR;
        p[TSS_MIPMAPLODBIAS] = floatToDWord(0.0f);
        p[TSS_TEXCOORDINDEX] = TCI_PASSTHRU;
        p[TSS_TEXTURETRANSFORMFLAGS] = TTFF_DISABLE;
        p[TSS_COLOROP] = stage == 0 ? TOP_MODULATE : TOP_DISABLE;
        p[TSS_ALPHAOP] = stage == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        p[TSS_COLORARG1] = TA_TEXTURE;
        p[TSS_COLORARG2] = TA_CURRENT;
        p[TSS_ALPHAARG1] = TA_TEXTURE;
        p[TSS_ALPHAARG2] = TA_CURRENT;
        p[TSS_BUMPENVMAT00] = floatToDWord(1.0f);
        p[TSS_BUMPENVMAT01] = floatToDWord(0.0f);
        p[TSS_BUMPENVMAT10] = floatToDWord(0.0f);
        p[TSS_BUMPENVMAT11] = floatToDWord(1.0f);
    }
    applyTextureStates();
}

// ---------------------------------------------------------------------------------------------
// Transforms

void Renderer::setObjectTransform(const Matrix& matrix, int index)
{
    if (observer) {
        RendererRequest request(RendererRequest::OBJECT_TRANSFORM, index);
        request.matrix = &matrix;
        notify(request);
    }
    if (index < 0 || index >= WORLD_MATRIX_COUNT)
        return;
    Matrix world = matrix * globalObjectTransform;
    if (device) {
        const platform::Matrix m = toDevice(world);
        if (platform::failed(device->setTransform(platform::transformWorld(uint32_t(index)), &m)))
            fatalError("Renderer::setObjectTransform - unknown errrrrrooorrr");
    }
    worldMatrices[index] = world;
}

Matrix Renderer::getObjectTransform(int index) const
{
    if (index < 0 || index >= WORLD_MATRIX_COUNT)
        return Matrix();
    return worldMatrices[index];
}

void Renderer::setViewTransform(const Matrix& camera)
{
    if (observer) {
        RendererRequest request(RendererRequest::VIEW_TRANSFORM);
        request.matrix = &camera;
        notify(request);
    }
    Matrix m = camera * globalViewTransform;
    if (viewFlipY)
        for (int row = 0; row < 4; ++row)
            m.m[row][1] = -m.m[row][1];
    m.invert();
    if (device) {
        const platform::Matrix d = toDevice(m);
        device->setTransform(platform::TransformView, &d);
    }
    viewMatrix = camera;
}

void Renderer::setFrustum(const Frustum& newFrustum)
{
    if (observer) {
        RendererRequest request(RendererRequest::FRUSTUM);
        request.frustum = &newFrustum;
        notify(request);
    }
    const Matrix projection = projectionFor(newFrustum, aspectRatio);
    if (device) {
        const platform::Matrix d = toDevice(projection);
        device->setTransform(platform::TransformProjection, &d);
    }
    frustum = newFrustum;
}

Matrix Renderer::projectionFor(const Frustum& frustum, float aspectRatio)
{
    // The aspect ratio is width / height; the projection scales the vertical extent, which
    // must shrink in a wide view.
    Matrix projection;
    projection.setProjection(frustum, aspectRatio > 0.0f ? 1.0f / aspectRatio : 1.0f);
    return projection;
}

void Renderer::setViewPort(const ViewPort& newViewPort)
{
    const int x = roundToInt(newViewPort.x);
    const int y = roundToInt(newViewPort.y);
    const int w = roundToInt(newViewPort.width);
    const int h = roundToInt(newViewPort.height);
    if (device) {
        platform::Viewport vp{uint32_t(x < 0 ? 0 : x), uint32_t(y < 0 ? 0 : y), uint32_t(w < 0 ? 0 : w),
                              uint32_t(h < 0 ? 0 : h), newViewPort.minZ, newViewPort.maxZ};
        device->setViewport(&vp);
    }
    viewPort = newViewPort;
    if (h != 0)
        aspectRatio = float(w) / float(h);
    QuietRequests quiet(*this);
    setFrustum(frustum);
}

void Renderer::setTextureTransform(const Matrix& matrix, int stage)
{
    if (observer) {
        RendererRequest request(RendererRequest::TEXTURE_TRANSFORM);
        request.stage = stage;
        request.matrix = &matrix;
        notify(request);
    }
    if (!device || stage < 0 || stage >= STAGE_COUNT)
        return;
    const platform::Matrix d = toDevice(matrix);
    device->setTransform(platform::transformTexture(uint32_t(stage)), &d);
}

void Renderer::setClipPlane(int index, const Quaternion& plane)
{
    if (observer) {
        RendererRequest request(RendererRequest::CLIP_PLANE, index);
        request.plane = &plane;
        notify(request);
    }
    if (!device)
        return;
    const float p[4] = {plane.x, plane.y, plane.z, plane.w};
    if (index < 0 || platform::failed(device->setClipPlane(uint32_t(index), p)))
        fatalError("Renderer::setClipPlane - failed dunno why");
}

// ---------------------------------------------------------------------------------------------
// Textures and targets

void Renderer::setTexture(int stage, RenderTexture* texture)
{
    if (observer) {
        RendererRequest request(RendererRequest::SET_TEXTURE);
        request.stage = stage;
        request.object = texture;
        request.refused = stage < 0 || stage >= STAGE_COUNT || stage >= caps.maxTextureBlendStages ||
                          !changeable[CHANGEABLE_TEXTURE];
        notify(request);
    }
    if (!device)
        return;
    if (stage < 0 || stage >= caps.maxTextureBlendStages || stage >= STAGE_COUNT) {
        debugLine("Renderer::setTexture", "Not enough texture blending stages");
        return;
    }
    if (!changeable[CHANGEABLE_TEXTURE])
        return;
    RenderTexture* old = RenderTexture::getBound(stage);
    if (texture == old) {
        if (texture) {
            texture->updateTextureTransform(stage);
            return;
        }
        // RenderTexture::unbind forgets the record but not the device's binding: an unbind
        // request must still reach the device while it holds a texture there.
        if (!deviceHoldsTexture(stage))
            return;
    }
    if (old)
        old->resetStageStates(stage);
    RenderTexture::setBound(stage, texture);
    platform::HResult r;
    if (!texture) {
        r = device->setTexture(uint32_t(stage), nullptr);
    } else {
        texture->applyStageStates(stage);
        texture->updateTextureTransform(stage);
        r = device->setTexture(uint32_t(stage), texture->getD3DTexture());
    }
    if (platform::failed(r))
        fatalError("Renderer::setTexture - failed");
}

bool Renderer::deviceHoldsTexture(int stage) const
{
    platform::BaseTexture* held = nullptr;
    if (!device || platform::failed(device->getTexture(uint32_t(stage), &held)) || !held)
        return false;
    held->release();
    return true;
}

void Renderer::setTarget(RenderTarget* target)
{
    if (observer) {
        RendererRequest request(RendererRequest::SET_TARGET);
        request.object = target;
        notify(request);
    }
    if (!device || !target)
        return;
    device->endScene();
    if (platform::failed(device->setRenderTarget(target->getColorSurface(), target->getDepthSurface())))
        fatalError("Renderer::setTarget - failed");
    device->beginScene();
}

SmartPtr<RenderTarget> Renderer::getTarget()
{
    SmartPtr<RenderTarget> target = wrapDeviceBuffers();
    if (observer) {
        RendererRequest request(RendererRequest::GET_TARGET);
        request.object = target.get();
        notify(request);
    }
    return target;
}

void Renderer::startFrameRead()
{
    SmartPtr<RenderTarget> target = getTarget();
    platform::Surface* color = target->getColorSurface();
    platform::SurfaceDesc desc{};
    FrameRead read;
    if (device && color && device->pendingReads() < platform::Device::maxPendingReads &&
        platform::succeeded(color->getDesc(&desc))) {
        // The same scene ends and begins as around getImage's copy.
        endScene();
        beginScene();
        if (platform::succeeded(device->startRead(color))) {
            read.width = int(desc.width);
            read.height = int(desc.height);
        }
        endScene();
        beginScene();
    }
    if (read.width == 0)
        read.picture = target->getImage(0);
    pendingFrameReads.push_back(read);
}

SmartPtr<Image> Renderer::takeFrameRead()
{
    if (pendingFrameReads.empty())
        return SmartPtr<Image>();
    FrameRead read = pendingFrameReads.front();
    pendingFrameReads.erase(pendingFrameReads.begin());
    if (read.picture || !device)
        return read.picture;
    SmartPtr<Image> picture = new Image();
    picture->allocate(read.width, read.height);
    if (picture->isEmpty() ||
        !device->finishRead(picture->getPixels(), uint32_t(read.width), uint32_t(read.height))) {
        fatalError("Renderer::takeFrameRead - reading the frame back failed");
        return SmartPtr<Image>();
    }
    return picture;
}

SmartPtr<RenderTarget> Renderer::wrapDeviceBuffers()
{
    SmartPtr<RenderTarget> target = new RenderTarget(this);
    if (!device)
        return target;
    platform::Surface* color = nullptr;
    if (platform::failed(device->getRenderTarget(&color)) || !color) {
        fatalError("Renderer::getTarget - failed to get target");
    } else {
        target->setTarget(color);
        color->release();
    }
    platform::Surface* depth = nullptr;
    if (platform::failed(device->getDepthStencilSurface(&depth)) || !depth) {
        fatalError("Renderer::getTarget - failed to get depthStencil");
    } else {
        target->setDepthStencil(depth);
        depth->release();
    }
    addRenderTarget(target.get());
    return target;
}

void Renderer::addRenderTarget(RenderTarget* target)
{
    if (target)
        renderTargets.add(target);
}

void Renderer::removeRenderTarget(RenderTarget* target)
{
    int removed = 0;
    for (int i = 0; i < renderTargets.getSize();) {
        if (renderTargets[i] == target) {
            renderTargets[i] = renderTargets[renderTargets.getSize() - 1];
            renderTargets.setSize(renderTargets.getSize() - 1);
            ++removed;
        } else {
            ++i;
        }
    }
    if (removed >= 2)
        fatalError((String("Renderer::removeRenderTarget - count = ") + removed).getCString());
}

namespace {

RendererRequest createdRequest(RendererRequest::Created what, const void* resource)
{
    RendererRequest request(RendererRequest::CREATE, int(what));
    request.object = resource;
    return request;
}

} // namespace

uint32_t Renderer::createPixelShader(const uint32_t* tokens)
{
    uint32_t handle = 0;
    if (!device || !tokens || platform::failed(device->createPixelShader(tokens, &handle)))
        return 0;
    return handle;
}

void Renderer::setPixelShader(uint32_t handle)
{
    notify(RendererRequest::PIXEL_SHADER, 0, handle);
    if (device)
        device->setPixelShader(handle);
}

void Renderer::setPixelShaderConstant(int reg, const float* values, int count)
{
    notify(RendererRequest::PIXEL_SHADER_CONSTANT, reg, uint32_t(count));
    if (device && values && reg >= 0 && count > 0)
        device->setPixelShaderConstant(uint32_t(reg), values, uint32_t(count));
}

void Renderer::deletePixelShader(uint32_t handle)
{
    if (device && handle != 0)
        device->deletePixelShader(handle);
}

SmartPtr<VertexBuffer> Renderer::createVertexBuffer()
{
    SmartPtr<VertexBuffer> buffer = new VertexBuffer(this);
    notify(createdRequest(RendererRequest::VERTEX_BUFFER, buffer.get()));
    return buffer;
}

SmartPtr<IndexBuffer> Renderer::createIndexBuffer()
{
    SmartPtr<IndexBuffer> buffer = new IndexBuffer(this);
    notify(createdRequest(RendererRequest::INDEX_BUFFER, buffer.get()));
    return buffer;
}

SmartPtr<RenderTarget> Renderer::createRenderTarget()
{
    SmartPtr<RenderTarget> target = new RenderTarget(this);
    addRenderTarget(target.get());
    notify(createdRequest(RendererRequest::RENDER_TARGET, target.get()));
    return target;
}

SmartPtr<DepthTarget> Renderer::createDepthTarget()
{
    SmartPtr<DepthTarget> target = new DepthTarget(this);
    addRenderTarget(target.get());
    notify(createdRequest(RendererRequest::DEPTH_TARGET, target.get()));
    return target;
}

SmartPtr<Texture> Renderer::createTexture()
{
    SmartPtr<Texture> texture = new Texture(this);
    notify(createdRequest(RendererRequest::TEXTURE, texture.get()));
    return texture;
}

SmartPtr<SphereTexture> Renderer::createSphereTexture()
{
    SmartPtr<SphereTexture> texture = new SphereTexture(this);
    notify(createdRequest(RendererRequest::SPHERE_TEXTURE, texture.get()));
    return texture;
}

SmartPtr<CubeTexture> Renderer::createCubeTexture()
{
    SmartPtr<CubeTexture> texture = new CubeTexture(this);
    notify(createdRequest(RendererRequest::CUBE_TEXTURE, texture.get()));
    return texture;
}

SmartPtr<Dot3Texture> Renderer::createDot3Texture()
{
    SmartPtr<Dot3Texture> texture = new Dot3Texture(this);
    notify(createdRequest(RendererRequest::DOT3_TEXTURE, texture.get()));
    return texture;
}

SmartPtr<UVBumpTexture> Renderer::createUVBumpTexture()
{
    SmartPtr<UVBumpTexture> texture = new UVBumpTexture(this);
    notify(createdRequest(RendererRequest::UV_BUMP_TEXTURE, texture.get()));
    return texture;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void Renderer::drawIndexedTriangles(const SmartPtr<VertexBuffer>& vb, const SmartPtr<IndexBuffer>& ib, int first,
                                    int count)
{
    if (observer) {
        RendererRequest request(RendererRequest::DRAW_TRIANGLES, first, uint32_t(count));
        request.object = vb.get();
        request.deferred = pendingRenderStates[RS_ALPHABLENDENABLE] == 1 && deferMode != 0;
        notify(request);
    }
    if (!device || !vb || !ib)
        return;
    // Additive blending under fog: fog towards black, so that fogged glows fade out.
    const uint32_t fogColor = pendingRenderStates[RS_FOGCOLOR];
    const bool fogChangeable = changeable[RS_FOGCOLOR];
    if (pendingRenderStates[RS_ALPHABLENDENABLE] == 1 && pendingRenderStates[RS_SRCBLEND] == BLEND_ONE &&
        pendingRenderStates[RS_DESTBLEND] == BLEND_ONE && fogChangeable)
        pendingRenderStates[RS_FOGCOLOR] = 0xFF000000u;
    applyRenderStates();
    applyTextureStates();
    if (count == -1)
        count = ib->getIndexCount() / 3 - first;
    if (count > caps.maxPrimitiveCount)
        fatalError("Renderer::drawIndexedTriangles - triangleCount is bigger than allowed");
    facesDrawn += count;
    if (pendingRenderStates[RS_ALPHABLENDENABLE] == 1 && deferMode != 0) {
        if (count > 0)
            deferTriangles(vb, ib, first, count);
    } else if (count > 0 && vb->getD3DBuffer() && ib->getD3DBuffer()) {
        vb->setActive(0);
        ib->setActive();
        if (platform::failed(device->drawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0,
                                                          uint32_t(vb->getVertexCount()), uint32_t(first) * 3,
                                                          uint32_t(count))))
            fatalError("Renderer::drawIndexedVertexBuffer - failed");
    }
    if (changeable[RS_FOGCOLOR])
        pendingRenderStates[RS_FOGCOLOR] = fogColor;
}

void Renderer::deferTriangles(const SmartPtr<VertexBuffer>& vb, const SmartPtr<IndexBuffer>& ib, int first, int count)
{
    const int slot = captureState();
    DeferMaterial material;
    material.stateBlock = slot;
    material.vertexBuffer = vb;
    const int m = deferMaterials.add(material);

    if (deferMode == 2) {
        DeferedObject object;
        object.material = m;
        object.indexBuffer = ib;
        object.first = first;
        object.count = count;
        deferedObjects.add(object);
        return;
    }

    Matrix camera = viewMatrix;
    camera.invert();
    const Matrix w = worldMatrices[0] * camera;

    int* indices = ib->lockInt(first * 3, count * 3, false);
    if (!indices)
        return;
    const uint8_t* vertices = vb->lock(0, -1, true);
    if (!vertices) {
        ib->unLockInt(true);
        return;
    }
    const int stride = vb->getFormat().getVertexSize();
    const int positionOffset = vb->getFormat().getPositionOffset();
    const int vertexCount = vb->getVertexCount();
    for (int t = 0; t < count; ++t) {
        const int* tri = indices + 3 * t;
        float largest = -1000.0f;
        float z = 0.0f;
        bool valid = positionOffset >= 0;
        for (int k = 0; k < 3 && valid; ++k) {
            if (tri[k] < 0 || tri[k] >= vertexCount) {
                valid = false;
                break;
            }
            float p[3];
            std::memcpy(p, vertices + size_t(tri[k]) * size_t(stride) + size_t(positionOffset), sizeof p);
            z = p[0] * w.m[0][2] + p[1] * w.m[1][2] + p[2] * w.m[2][2] + w.m[3][2];
            if (z > largest)
                largest = z;
        }
        if (!valid || largest < 0.0f)
            continue; // wholly behind the camera (or indices outside the buffer)
        float depth = z;
        if (depth < 0.0f)
            depth = 0.0f;
        if (depth > maxDepth)
            maxDepth = depth;
        if (depth < minDepth)
            minDepth = depth;
        DeferedPrimitive primitive;
        primitive.material = m;
        primitive.index[0] = tri[0];
        primitive.index[1] = tri[1];
        primitive.index[2] = tri[2];
        primitive.depth = depth;
        deferedPrimitives.add(primitive);
    }
    vb->unLock();
    ib->unLockInt(true);
}

void Renderer::drawIndexedLines(const SmartPtr<VertexBuffer>& vb, const SmartPtr<IndexBuffer>& ib, int first, int count)
{
    if (observer) {
        RendererRequest request(RendererRequest::DRAW_LINES, first, uint32_t(count));
        request.object = vb.get();
        notify(request);
    }
    if (!device || !vb || !ib)
        return;
    applyRenderStates();
    applyTextureStates();
    vb->setActive(0);
    ib->setActive();
    if (count == -1)
        count = ib->getIndexCount() / 2 - first;
    if (count <= 0 || !vb->getD3DBuffer() || !ib->getD3DBuffer())
        return;
    if (platform::failed(device->drawIndexedPrimitive(platform::PrimitiveType::LineList, 0,
                                                      uint32_t(vb->getVertexCount()), uint32_t(first) * 2,
                                                      uint32_t(count))))
        fatalError("Renderer::drawIndexedLines - failed");
}

int Renderer::captureState()
{
    SmartPtr<CaptureStateBlock> block = new CaptureStateBlock();
    int slot = -1;
    for (int i = 0; i < stateBlocks.getSize(); ++i) {
        if (!stateBlocks[i]) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        slot = stateBlocks.getSize();
        stateBlocks.setSize(slot + 1);
    }
    stateBlocks[slot] = block;
    block->world = worldMatrices[0];
    block->camera = viewMatrix;
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        block->textures[stage] = RenderTexture::getBound(stage);
    for (int i = 0; i < RS_COUNT; ++i)
        block->renderStates[i] = int(pendingRenderStates[i]);
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        for (int i = 0; i < TSS_COUNT; ++i)
            block->stageStates[stage][i] = int(pendingStageStates[stage][i]);
    return slot;
}

void Renderer::restoreState(int slot)
{
    if (slot < 0 || slot >= stateBlocks.getSize() || !stateBlocks[slot])
        return;
    // Hold the block: binding textures may run texture code.
    SmartPtr<CaptureStateBlock> block = stateBlocks[slot];
    setObjectTransform(block->world, 0);
    setViewTransform(block->camera);
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        setTexture(stage, block->textures[stage].get());
    for (int i = 0; i < RS_COUNT; ++i) {
        if (!changeable[i])
            continue;
        const uint32_t value = uint32_t(block->renderStates[i]);
        pendingRenderStates[i] = mirror && i == RS_CULLMODE ? mirroredCull(value) : value;
    }
    if (changeable[CHANGEABLE_STAGESTATES])
        for (int stage = 0; stage < STAGE_COUNT; ++stage)
            for (int i = 0; i < TSS_COUNT; ++i)
                pendingStageStates[stage][i] = uint32_t(block->stageStates[stage][i]);
}

void Renderer::releaseStateBlock(int slot)
{
    if (slot >= 0 && slot < stateBlocks.getSize())
        stateBlocks[slot].release();
}

void Renderer::resetDeferredLists()
{
    for (int i = 0; i < deferMaterials.getSize(); ++i)
        releaseStateBlock(deferMaterials[i].stateBlock);
    deferedPrimitives.setSize(0);
    deferedObjects.setSize(0);
    deferMaterials.setSize(0);
    minDepth = 100000.0f;
    maxDepth = 0.0f;
}

void Renderer::setDeferMode(int mode)
{
    if (observer) {
        RendererRequest request(RendererRequest::DEFER_MODE, 0, uint32_t(mode));
        request.refused = !changeable[CHANGEABLE_DEFERMODE];
        notify(request);
    }
    if (changeable[CHANGEABLE_DEFERMODE])
        deferMode = mode;
}

void Renderer::drawDeferred()
{
    notify(RendererRequest::DRAW_DEFERRED);
    if (!device)
        return;
    QuietRequests quiet(*this);
    if (deferedPrimitives.getSize() == 0 && deferedObjects.getSize() == 0)
        return;
    const Matrix savedWorld = worldMatrices[0];
    const Matrix savedCamera = viewMatrix;
    const int saved = captureState();

    if (deferedPrimitives.getSize() > 0)
        drawSortedPrimitives();

    for (int i = 0; i < deferedObjects.getSize(); ++i) {
        const DeferedObject& object = deferedObjects[i];
        const DeferMaterial& material = deferMaterials[object.material];
        restoreState(material.stateBlock);
        applyRenderStates();
        applyTextureStates();
        if (!material.vertexBuffer || !object.indexBuffer || !material.vertexBuffer->getD3DBuffer() ||
            !object.indexBuffer->getD3DBuffer())
            continue;
        material.vertexBuffer->setActive(0);
        object.indexBuffer->setActive();
        device->drawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0,
                                     uint32_t(material.vertexBuffer->getVertexCount()), uint32_t(object.first) * 3,
                                     uint32_t(object.count));
    }

    restoreState(saved);
    releaseStateBlock(saved);
    setObjectTransform(savedWorld, 0);
    setViewTransform(savedCamera);
    resetDeferredLists();
}

void Renderer::drawSortedPrimitives()
{
    const int primitiveCount = deferedPrimitives.getSize();
    const float range = maxDepth - minDepth;
    const float scale = range > 0.0f ? 4095.0f / range : 0.0f;
    OTable<int, 4096> table;
    for (int i = 0; i < primitiveCount; ++i) {
        int key = range > 0.0f ? int((deferedPrimitives[i].depth - minDepth) * scale) : 0;
        key = key < 0 ? 0 : key > 4095 ? 4095 : key;
        table.insert(4095 - key, i);
    }

    // All runs' indices go into one streaming buffer with one discarding lock; the runs are drawn
    // from their offsets in it, so nothing is uploaded between them.
    if (!sortedIndices || sortedIndices->getIndexCount() < primitiveCount * 3) {
        int capacity = 3 * 1024;
        while (capacity < primitiveCount * 3)
            capacity *= 2;
        sortedIndices = createIndexBuffer();
        sortedIndices->create(capacity, true);
    }
    SmartPtr<IndexBuffer> ib = sortedIndices;
    int* out = ib->lockInt(0, primitiveCount * 3, true);
    if (!out)
        return;

    Array<DeferGroup> groups;
    DeferGroup run;
    run.material = -1;
    int triangle = 0;
    for (OTable<int, 4096>::Iterator it = table.begin(); it.valid(); it.next()) {
        const DeferedPrimitive& p = deferedPrimitives[it.value()];
        if (p.material != run.material) {
            if (run.triangleCount > 0)
                groups.add(run);
            run = DeferGroup();
            run.firstTriangle = triangle;
            run.material = p.material;
            run.minIndex = p.index[0];
            run.maxIndex = p.index[0];
        }
        for (int k = 0; k < 3; ++k) {
            out[3 * triangle + k] = p.index[k];
            if (p.index[k] < run.minIndex)
                run.minIndex = p.index[k];
            if (p.index[k] > run.maxIndex)
                run.maxIndex = p.index[k];
        }
        ++run.triangleCount;
        ++triangle;
    }
    if (run.triangleCount > 0)
        groups.add(run);

    ib->unLockInt(false);
    ib->setActive();
    for (int g = 0; g < groups.getSize(); ++g) {
        const DeferGroup& group = groups[g];
        const DeferMaterial& material = deferMaterials[group.material];
        restoreState(material.stateBlock);
        applyRenderStates();
        applyTextureStates();
        if (!material.vertexBuffer || !material.vertexBuffer->getD3DBuffer())
            continue;
        material.vertexBuffer->setActive(0);
        // Index buffers of immediate draws in texture callbacks could have replaced ours.
        ib->setActive();
        if (platform::failed(device->drawIndexedPrimitive(
                platform::PrimitiveType::TriangleList, 0, uint32_t(material.vertexBuffer->getVertexCount()),
                uint32_t(group.firstTriangle) * 3, uint32_t(group.triangleCount))))
            fatalError("Renderer::drawDeferred - couldn't draw VertexGroup");
    }
}

// ---------------------------------------------------------------------------------------------
// Lights and material

void Renderer::setMaterial(const LightingMaterial& material)
{
    currentMaterial = material;
    if (!device)
        return;
    platform::Material m{toDevice(material.diffuse), toDevice(material.ambient), toDevice(material.specular),
                         toDevice(material.emissive), material.power};
    device->setMaterial(&m);
}

void Renderer::disableLights()
{
    notify(RendererRequest::LIGHTS, 0, 0);
    for (int i = 0; i < lightSlots.getSize(); ++i)
        if (lightSlots[i])
            lightSlots[i]->setEnabled(false);
}

void Renderer::enableLights()
{
    notify(RendererRequest::LIGHTS, 0, 1);
    for (int i = 0; i < lightSlots.getSize(); ++i) {
        if (lightSlots[i]) {
            lightSlots[i]->setEnabled(true);
            lightSlots[i]->update();
        }
    }
}

void Renderer::updateLights()
{
    for (int i = 0; i < lightSlots.getSize(); ++i)
        if (lightSlots[i])
            lightSlots[i]->update();
}

int Renderer::takeLightSlot(Light* light)
{
    int slot = -1;
    for (int i = 0; i < lightSlots.getSize() && slot < 0; ++i)
        if (!lightSlots[i])
            slot = i;
    if (slot < 0)
        slot = lightSlots.add(light);
    lightSlots[slot] = light;
    notify(RendererRequest::LIGHT, slot, 1);
    return slot;
}

void Renderer::releaseLightSlot(int slot)
{
    notify(RendererRequest::LIGHT, slot, 0);
    if (slot >= 0 && slot < lightSlots.getSize())
        lightSlots[slot] = nullptr;
}

Light* Renderer::getLightInSlot(int slot) const
{
    return slot >= 0 && slot < lightSlots.getSize() ? lightSlots[slot] : nullptr;
}
