/*
 * Answers the setup dialog's questions about adapters, display modes and multisampling by passing
 * them to platform::Gfx. Along the way it converts between the dialog's pixel formats and the
 * platform's. Each query checks first that a Gfx object was given: with none, counts are 0 and
 * each lookup returns false. toTextureFormat is a separate step that turns a chosen back-buffer
 * format into a texture request.
 */
#include "app/GfxSetupAdapter.h"

#include "platform/gfx/Gfx.h"

namespace {

SetupAdapter::Format fromDevice(platform::Format format)
{
    using F = SetupAdapter::Format;
    // The six named formats map one to one in both directions, and any other value becomes
    // Unknown.
    switch (format) {
    case platform::Format::R5G6B5:
        return F::R5G6B5;
    case platform::Format::X1R5G5B5:
        return F::X1R5G5B5;
    case platform::Format::A1R5G5B5:
        return F::A1R5G5B5;
    case platform::Format::R8G8B8:
        return F::R8G8B8;
    case platform::Format::X8R8G8B8:
        return F::X8R8G8B8;
    case platform::Format::A8R8G8B8:
        return F::A8R8G8B8;
    default:
        return F::Unknown;
    }
}

platform::Format toDevice(SetupAdapter::Format format)
{
    using F = SetupAdapter::Format;
    switch (format) {
    case F::R5G6B5:
        return platform::Format::R5G6B5;
    case F::X1R5G5B5:
        return platform::Format::X1R5G5B5;
    case F::A1R5G5B5:
        return platform::Format::A1R5G5B5;
    case F::R8G8B8:
        return platform::Format::R8G8B8;
    case F::X8R8G8B8:
        return platform::Format::X8R8G8B8;
    case F::A8R8G8B8:
        return platform::Format::A8R8G8B8;
    default:
        return platform::Format::Unknown;
    }
}

SetupAdapter::Mode fromDevice(const platform::DisplayMode& mode)
{
    SetupAdapter::Mode m;
    m.width = int(mode.width);
    m.height = int(mode.height);
    m.refreshRate = int(mode.refreshRate);
    m.format = fromDevice(mode.format);
    return m;
}

} // namespace

GfxSetupAdapter::GfxSetupAdapter(platform::Gfx* gfx) : gfx(gfx) {}

int GfxSetupAdapter::getAdapterCount()
{
    return gfx ? int(gfx->getAdapterCount()) : 0;
}

bool GfxSetupAdapter::getAdapterIdentifier(int adapter, std::string& description, std::string& driver)
{
    if (!gfx)
        return false;
    platform::AdapterIdentifier identifier{};
    // When the platform call fails, description and driver keep whatever the caller put in them.
    if (platform::failed(gfx->getAdapterIdentifier(uint32_t(adapter), 0, &identifier)))
        return false;
    description = identifier.description;
    driver = identifier.driver;
    return true;
}

int GfxSetupAdapter::getAdapterModeCount(int adapter)
{
    return gfx ? int(gfx->getAdapterModeCount(uint32_t(adapter))) : 0;
}

bool GfxSetupAdapter::enumAdapterModes(int adapter, int mode, Mode& displayMode)
{
    platform::DisplayMode m{};
    // On failure or without a Gfx, displayMode is left untouched and false is returned.
    if (!gfx || platform::failed(gfx->enumAdapterModes(uint32_t(adapter), uint32_t(mode), &m)))
        return false;
    displayMode = fromDevice(m);
    return true;
}

bool GfxSetupAdapter::getAdapterDisplayMode(int adapter, Mode& displayMode)
{
    platform::DisplayMode m{};
    if (!gfx || platform::failed(gfx->getAdapterDisplayMode(uint32_t(adapter), &m)))
        return false;
    displayMode = fromDevice(m);
    return true;
}

bool GfxSetupAdapter::checkDeviceMultiSampleType(int adapter, Format format, bool windowed, int samples)
{
    // Only the Hal device type is asked about, with the dialog's format converted first; without a
    // Gfx the answer is false.
    return gfx && platform::succeeded(gfx->checkDeviceMultiSampleType(uint32_t(adapter), platform::DeviceType::Hal,
                                                                        toDevice(format), windowed, uint32_t(samples)));
}

TextureFormat GfxSetupAdapter::toTextureFormat(Format format)
{
    TextureFormat request;
    switch (format) {
    case Format::R5G6B5:
        request.set16Bit();
        break;
    case Format::X1R5G5B5:
        request.set15Bit(false);
        break;
    case Format::A1R5G5B5:
        request.set15Bit(true);
        break;
    case Format::R8G8B8:
        request.set24Bit();
        break;
    case Format::X8R8G8B8:
        request.set32Bit(false);
        break;
    // Every other format, A8R8G8B8 and Unknown alike, gets set32Bit(true), the same flag value the
    // alpha-carrying 15-bit format passes above.
    default:
        request.set32Bit(true);
        break;
    }
    return request;
}
