/*
 * Maps a face and level onto the texture's flat surface list at face * levels + level, and hands
 * descriptions, surface lookups and locks to that surface. Faces must be below 6 and levels below
 * the level count. With 3 levels, face 2 level 1 is surface 7. Level descriptions come from face
 * 0's surfaces and are marked as cube textures.
 */
#include "platform/gfx/CubeTexture.h"

#include "platform/gfx/Surface.h"

namespace platform {

HResult CubeTexture::getLevelDesc(uint32_t level, SurfaceDesc* desc) const
{
    if (level >= m_levels)
        return HResult::InvalidCall;
    HResult r = m_surfaces[level]->getDesc(desc);
    if (succeeded(r))
        desc->type = ResourceType::CubeTexture;
    return r;
}

HResult CubeTexture::getCubeMapSurface(CubeFace face, uint32_t level, Surface** surface)
{
    const uint32_t f = static_cast<uint32_t>(face);
    if (!surface || f >= 6 || level >= m_levels)
        return HResult::InvalidCall;
    addRef();
    *surface = m_surfaces[f * m_levels + level];
    return HResult::Ok;
}

HResult CubeTexture::lockRect(CubeFace face, uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags)
{
    const uint32_t f = static_cast<uint32_t>(face);
    if (f >= 6 || level >= m_levels)
        return HResult::InvalidCall;
    return m_surfaces[f * m_levels + level]->lockRect(locked, rect, flags);
}

HResult CubeTexture::unlockRect(CubeFace face, uint32_t level)
{
    const uint32_t f = static_cast<uint32_t>(face);
    if (f >= 6 || level >= m_levels)
        return HResult::InvalidCall;
    return m_surfaces[f * m_levels + level]->unlockRect();
}

} // namespace platform
