#pragma once

#include "platform/gfx/GfxProfile.h"
#include "platform/gfx/GfxTypes.h"

#include <vector>

namespace platform {

class Device;
class GlContext;

// The adapter object: created once by the program's entry point, asked about adapters, display
// modes and format support by the setup dialog and the Renderer, and the factory of the device.
// One adapter: the GL implementation behind SDL's first display.
class Gfx {
public:
    // Null when no OpenGL 3.3 core context can be made.
    static Gfx* create();

    uint32_t addRef() { return ++m_refs; }
    uint32_t release();

    // Tests edit the profile before creating a device to play a weaker adapter.
    GfxProfile& profile() { return m_profile; }
    const GfxProfile& profile() const { return m_profile; }

    uint32_t getAdapterCount() const { return 1; }
    HResult getAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* identifier) const;
    uint32_t getAdapterModeCount(uint32_t adapter) const;
    HResult enumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode* displayMode) const;
    HResult getAdapterDisplayMode(uint32_t adapter, DisplayMode* displayMode) const;
    HResult checkDeviceType(uint32_t adapter, DeviceType type, Format displayFormat, Format backBufferFormat,
                            bool windowed) const;
    HResult checkDeviceFormat(uint32_t adapter, DeviceType type, Format adapterFormat, uint32_t usage,
                              ResourceType resourceType, Format checkFormat) const;
    HResult checkDepthStencilMatch(uint32_t adapter, DeviceType type, Format adapterFormat,
                                   Format renderTargetFormat, Format depthStencilFormat) const;
    HResult checkDeviceMultiSampleType(uint32_t adapter, DeviceType type, Format surfaceFormat, bool windowed,
                                       uint32_t samples) const;
    HResult getDeviceCaps(uint32_t adapter, DeviceType type, Caps* caps) const;
    // window: the SDL_Window* to present into (made with SDL_WINDOW_OPENGL), or null for a
    // headless device whose frames are only read back.
    HResult createDevice(uint32_t adapter, DeviceType type, void* window, uint32_t behaviorFlags,
                         PresentParameters* parameters, Device** device);

    // Every flag set createDevice was asked for, in order (the fall-back chain is visible here).
    const std::vector<uint32_t>& createAttempts() const { return m_createAttempts; }
    GlContext& context() { return *m_context; }

private:
    Gfx() = default;
    ~Gfx();
    void fillProfile();

    uint32_t m_refs = 1;
    GlContext* m_context = nullptr;
    GfxProfile m_profile;
    std::vector<uint32_t> m_createAttempts;
};

} // namespace platform
