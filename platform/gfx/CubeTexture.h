#pragma once

#include "platform/gfx/BaseTexture.h"

namespace platform {

class Surface;

// Cube texture: six faces (engine order -X, +X, -Y, +Y, -Z, +Z), each with its mip levels.
class CubeTexture : public BaseTexture {
public:
    HResult getLevelDesc(uint32_t level, SurfaceDesc* desc) const;
    HResult getCubeMapSurface(CubeFace face, uint32_t level, Surface** surface);
    HResult lockRect(CubeFace face, uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags);
    HResult unlockRect(CubeFace face, uint32_t level);

private:
    friend class Device;
    CubeTexture(Device* device) : BaseTexture(device, Kind::Cube) {}
    ~CubeTexture() override = default;
};

} // namespace platform
