#pragma once

#include "platform/gfx/BaseTexture.h"

namespace platform {

class Surface;

// 2D texture with its mip levels. Managed and system-memory textures can be locked (pixels in
// the format's own layout, top row first); render-target and depth textures are drawn into.
class Texture : public BaseTexture {
public:
    HResult getLevelDesc(uint32_t level, SurfaceDesc* desc) const;
    // The level's surface, with a reference added (it keeps the texture alive).
    HResult getSurfaceLevel(uint32_t level, Surface** surface);
    HResult lockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags);
    HResult unlockRect(uint32_t level);

private:
    friend class Device;
    Texture(Device* device) : BaseTexture(device, Kind::Texture2D) {}
    ~Texture() override = default;
};

} // namespace platform
