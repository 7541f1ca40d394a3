#pragma once

#include "platform/gfx/GfxTypes.h"

#include <string>
#include <vector>

namespace platform {

// What the adapter reports: capabilities, supported formats, sample counts, modes, and which
// device creation flags it refuses. Filled from the GL context by default; tests replace parts
// of it to play a weaker device (two stages, no bump mapping, only A8R8G8B8, ...).
struct GfxProfile {
    Caps caps{};
    bool textureFormats[static_cast<int>(Format::Count)] = {};      // usable as texture
    bool renderTargetFormats[static_cast<int>(Format::Count)] = {}; // usable as colour target
    bool depthFormats[static_cast<int>(Format::Count)] = {};        // usable as depth-stencil
    std::vector<uint32_t> multiSampleCounts;                        // besides 0
    std::vector<DisplayMode> displayModes; // each mode the display has, in all six colour formats
    DisplayMode desktopMode{};
    bool desktopModeAvailable = true;
    std::vector<uint32_t> refusedCreateFlags; // exact flag sets that CreateDevice turns down
    // Depth 0..1 through GL's clip control when the context has it; off, the generated vertex
    // programs remap depth themselves (the plain GL 3.3 path).
    bool clipControl = true;
    std::string description;
    std::string driver;

    bool texture(Format f) const { return textureFormats[static_cast<int>(f)]; }
    bool renderTarget(Format f) const { return renderTargetFormats[static_cast<int>(f)]; }
    bool depth(Format f) const { return depthFormats[static_cast<int>(f)]; }
    void setTexture(Format f, bool on) { textureFormats[static_cast<int>(f)] = on; }
};

} // namespace platform
