#pragma once

#include "app/SetupAdapter.h"
#include "render/TextureFormat.h"

namespace platform {
class Gfx;
}

// The setup dialog's view of the program's adapter object: adapters, display modes, the
// desktop mode and multisampling support as the graphics layer reports them.
class GfxSetupAdapter : public SetupAdapter {
public:
    explicit GfxSetupAdapter(platform::Gfx* gfx);

    int getAdapterCount() override;
    bool getAdapterIdentifier(int adapter, std::string& description, std::string& driver) override;
    int getAdapterModeCount(int adapter) override;
    bool enumAdapterModes(int adapter, int mode, Mode& displayMode) override;
    bool getAdapterDisplayMode(int adapter, Mode& displayMode) override;
    bool checkDeviceMultiSampleType(int adapter, Format format, bool windowed, int samples) override;

    // The texture format request that names a dialog format (the display mode's back buffer).
    static TextureFormat toTextureFormat(Format format);

private:
    platform::Gfx* gfx;
};
