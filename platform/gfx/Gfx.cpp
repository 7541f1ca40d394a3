/*
 * Builds the single adapter over a GL context and answers every adapter query from one GfxProfile,
 * filled once at creation from the context and from SDL's first display. Because the queries only
 * read the profile, edits made to it before createDevice change every later answer. The object is
 * reference counted: release deletes it at zero, and the destructor deletes the context.
 * createDevice logs each flag set, turns down refused flag sets and unsupported multisampling,
 * then hands the window and parameters to a new Device.
 */
#include "platform/gfx/Gfx.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/GlContext.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {
// The six colour formats each display mode is listed in, and the only display formats
// checkDeviceType accepts.
const Format kModeFormats[] = {Format::R5G6B5,   Format::X1R5G5B5, Format::A1R5G5B5,
                               Format::X8R8G8B8, Format::A8R8G8B8, Format::R8G8B8};

// Any SDL format without a case here is reported as X8R8G8B8.
Format fromSdl(uint32_t f)
{
    switch (f) {
    case SDL_PIXELFORMAT_ARGB8888:
        return Format::A8R8G8B8;
    case SDL_PIXELFORMAT_RGB24:
        return Format::R8G8B8;
    case SDL_PIXELFORMAT_RGB565:
        return Format::R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
        return Format::X1R5G5B5;
    case SDL_PIXELFORMAT_ARGB1555:
        return Format::A1R5G5B5;
    default:
        return Format::X8R8G8B8;
    }
}

bool isModeFormat(Format f) { return std::find(std::begin(kModeFormats), std::end(kModeFormats), f) != std::end(kModeFormats); }
} // namespace

// fillProfile runs only after the context is attached, because it queries it.
Gfx* Gfx::create()
{
    GlContext* context = GlContext::create();
    if (!context)
        return nullptr;
    Gfx* gfx = new Gfx();
    gfx->m_context = context;
    gfx->fillProfile();
    return gfx;
}

Gfx::~Gfx() { delete m_context; }

uint32_t Gfx::release()
{
    // The count is copied before the possible delete, so returning it reads no freed member.
    const uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

void Gfx::fillProfile()
{
    GfxProfile& p = m_profile;
    Caps& c = p.caps;
    c.maxVertexBlendMatrixIndex = 0;
    c.maxVertexIndex = 0xFFFF;
    c.maxPrimitiveCount = 0xFFFFF;
    c.maxActiveLights = 8;
    c.maxTextureBlendStages = 8;
    c.maxSimultaneousTextures = 8;
    c.textureOpCaps = TexOpCapsDotProduct3 | TexOpCapsBumpEnvMap | TexOpCapsBumpEnvMapLuminance;
    c.rasterCaps = RasterCapsFogVertex | RasterCapsFogRange | RasterCapsFogTable;
    // The context's maximum, but never below 256: a context reporting 128 is listed as 256.
    c.maxTextureWidth = c.maxTextureHeight = static_cast<uint32_t>(std::max(m_context->maxTextureSize(), 256));
    c.maxUserClipPlanes = 6;
    p.clipControl = m_context->hasClipControl();

    // D15S1, D24X4S4 and Index16 stay unusable as textures, since the arrays start all false.
    for (Format f : {Format::X1R5G5B5, Format::A1R5G5B5, Format::R5G6B5, Format::R8G8B8, Format::X8R8G8B8,
                     Format::A8R8G8B8, Format::V8U8, Format::L6V5U5, Format::V16U16, Format::X8L8V8U8, Format::D16,
                     Format::D32, Format::D24S8, Format::D24X8})
        p.setTexture(f, true);
    // R5G6B5 is left out here and decided by the GL version just below.
    for (Format f : {Format::X1R5G5B5, Format::A1R5G5B5, Format::R8G8B8, Format::X8R8G8B8, Format::A8R8G8B8})
        p.renderTargetFormats[static_cast<int>(f)] = true;
    // 565 colour buffers became renderable on desktop GL with 4.1.
    p.renderTargetFormats[static_cast<int>(Format::R5G6B5)] = m_context->glVersion() >= 41;
    for (Format f : {Format::D16, Format::D32, Format::D24S8, Format::D24X8})
        p.depthFormats[static_cast<int>(f)] = true;
    // Only counts up to the context's maximum are listed: maxSamples 8 gives 2, 4 and 8. Zero is
    // never listed; checkDeviceMultiSampleType accepts it separately.
    for (uint32_t n : {2u, 4u, 8u, 12u, 16u})
        if (static_cast<int>(n) <= m_context->maxSamples())
            p.multiSampleCounts.push_back(n);

    // If SDL cannot report display 0's desktop mode, 1024x768 at 60 Hz in X8R8G8B8 is used
    // instead.
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        p.desktopMode = {static_cast<uint32_t>(desktop.w), static_cast<uint32_t>(desktop.h),
                         static_cast<uint32_t>(desktop.refresh_rate), fromSdl(desktop.format)};
    } else {
        p.desktopMode = {1024, 768, 60, Format::X8R8G8B8};
    }
    // Every size the display offers, in each colour format we can render (the format only
    // decides the back buffer, so 16-bit targets exist even on displays with 32-bit modes only).
    const int count = SDL_GetNumDisplayModes(0);
    // Distinct width, height and refresh triples. The SDL format is dropped, so modes that differ
    // only in pixel format collapse into one entry.
    std::vector<DisplayMode> sizes;
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        // Modes SDL fails to report are skipped.
        if (SDL_GetDisplayMode(0, i, &m) != 0)
            continue;
        const DisplayMode d{static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h),
                            static_cast<uint32_t>(m.refresh_rate), Format::Unknown};
        bool seen = false;
        for (const DisplayMode& s : sizes)
            seen = seen || (s.width == d.width && s.height == d.height && s.refreshRate == d.refreshRate);
        if (!seen)
            sizes.push_back(d);
    }
    // With no mode from SDL, the desktop size stands in, so the list always has at least six
    // entries.
    if (sizes.empty())
        sizes.push_back({p.desktopMode.width, p.desktopMode.height, p.desktopMode.refreshRate, Format::Unknown});
    // d is a copy, so setting its format leaves sizes untouched. Two sizes give twelve modes, each
    // size's six formats in a row.
    for (DisplayMode d : sizes)
        for (Format f : kModeFormats) {
            d.format = f;
            p.displayModes.push_back(d);
        }
    const char* name = SDL_GetDisplayName(0);
    // A null or empty display name falls back to the generic description.
    p.description = name && *name ? name : "OpenGL display";
    p.driver = m_context->renderer();
}

HResult Gfx::getAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* id) const
{
    if (adapter != 0 || !id)
        return HResult::InvalidCall;
    // Zeroing first and formatting with snprintf keeps both strings null-terminated; longer names
    // are cut to 511 characters.
    std::memset(id, 0, sizeof *id);
    std::snprintf(id->description, sizeof id->description, "%s", m_profile.description.c_str());
    std::snprintf(id->driver, sizeof id->driver, "%s", m_profile.driver.c_str());
    return HResult::Ok;
}

uint32_t Gfx::getAdapterModeCount(uint32_t adapter) const
{
    // A non-zero adapter reports no modes instead of failing.
    return adapter == 0 ? static_cast<uint32_t>(m_profile.displayModes.size()) : 0;
}

HResult Gfx::enumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode* out) const
{
    if (adapter != 0 || !out || mode >= m_profile.displayModes.size())
        return HResult::InvalidCall;
    *out = m_profile.displayModes[mode];
    return HResult::Ok;
}

HResult Gfx::getAdapterDisplayMode(uint32_t adapter, DisplayMode* out) const
{
    // Tests clear desktopModeAvailable to make this call fail.
    if (adapter != 0 || !out || !m_profile.desktopModeAvailable)
        return HResult::InvalidCall;
    *out = m_profile.desktopMode;
    return HResult::Ok;
}

HResult Gfx::checkDeviceType(uint32_t adapter, DeviceType, Format display, Format backBuffer, bool) const
{
    // Every rejection here, a non-zero adapter included, is NotAvailable, not InvalidCall.
    if (adapter != 0 || !isModeFormat(display) || !m_profile.renderTarget(backBuffer))
        return HResult::NotAvailable;
    return HResult::Ok;
}

HResult Gfx::checkDeviceFormat(uint32_t adapter, DeviceType, Format, uint32_t usage, ResourceType type,
                               Format format) const
{
    // This range check comes before any profile lookup, because the lookups index arrays sized by
    // Format::Count.
    if (adapter != 0 || format == Format::Unknown || format >= Format::Count)
        return HResult::InvalidCall;
    bool ok;
    // Depth-stencil usage is tested before render-target usage. Cube textures also refuse depth
    // formats: D24S8 passes as a plain texture but not as a cube texture.
    if (usage & UsageDepthStencil)
        ok = m_profile.depth(format);
    else if (usage & UsageRenderTarget)
        ok = m_profile.renderTarget(format);
    else if (type == ResourceType::CubeTexture)
        ok = m_profile.texture(format) && !isDepthFormat(format);
    else
        ok = m_profile.texture(format);
    return ok ? HResult::Ok : HResult::NotAvailable;
}

HResult Gfx::checkDepthStencilMatch(uint32_t adapter, DeviceType, Format, Format renderTarget,
                                    Format depthStencil) const
{
    if (adapter != 0)
        return HResult::InvalidCall;
    // The adapter format is ignored: each format is checked only against its own table, not
    // against the other.
    return m_profile.depth(depthStencil) && m_profile.renderTarget(renderTarget) ? HResult::Ok
                                                                                 : HResult::NotAvailable;
}

HResult Gfx::checkDeviceMultiSampleType(uint32_t adapter, DeviceType, Format format, bool, uint32_t samples) const
{
    if (adapter != 0)
        return HResult::InvalidCall;
    // Zero samples always succeeds. Otherwise the format must be a colour target or a depth format
    // and the count must be listed, so 12 fails when maxSamples is 8.
    if (samples == 0)
        return HResult::Ok;
    if (!m_profile.renderTarget(format) && !m_profile.depth(format))
        return HResult::NotAvailable;
    const auto& list = m_profile.multiSampleCounts;
    return std::find(list.begin(), list.end(), samples) != list.end() ? HResult::Ok : HResult::NotAvailable;
}

HResult Gfx::getDeviceCaps(uint32_t adapter, DeviceType, Caps* caps) const
{
    if (adapter != 0 || !caps)
        return HResult::InvalidCall;
    *caps = m_profile.caps;
    return HResult::Ok;
}

HResult Gfx::createDevice(uint32_t adapter, DeviceType, void* window, uint32_t flags, PresentParameters* pp,
                          Device** out)
{
    // Recorded before any check, so rejected and invalid calls also appear in createAttempts.
    m_createAttempts.push_back(flags);
    if (!out || !pp || adapter != 0)
        return HResult::InvalidCall;
    *out = nullptr;
    const auto& refused = m_profile.refusedCreateFlags;
    // Only an exact match of the whole flag set is refused. The same set with one more bit set
    // gets through.
    if (std::find(refused.begin(), refused.end(), flags) != refused.end())
        return HResult::NotAvailable;
    // Multisampling is checked against the back-buffer format, with the Hal device type.
    if (pp->multiSampleType != 0 &&
        failed(checkDeviceMultiSampleType(adapter, DeviceType::Hal, pp->backBufferFormat, pp->windowed,
                                          pp->multiSampleType)))
        return HResult::NotAvailable;
    Device* device = new Device();
    // An explicit window wins over pp->deviceWindow; when both are null, the device is headless.
    const HResult r = device->init(this, window ? window : pp->deviceWindow, flags, *pp);
    // On a failed init the new device is released and init's own result is returned.
    if (failed(r)) {
        device->release();
        return r;
    }
    *out = device;
    return HResult::Ok;
}

} // namespace platform
