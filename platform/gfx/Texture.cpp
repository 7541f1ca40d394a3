/*
 * Texture calls that name a mip level check the level against the surface list, then forward to
 * that level's surface.
 */
#include "platform/gfx/Texture.h"

#include "platform/gfx/Surface.h"

namespace platform {

HResult Texture::getLevelDesc(uint32_t level, SurfaceDesc* desc) const
{
    if (level >= m_surfaces.size())
        return HResult::InvalidCall;
    HResult r = m_surfaces[level]->getDesc(desc);
    // The surface reports itself as a Surface; a level description is relabelled as Texture.
    if (succeeded(r))
        desc->type = ResourceType::Texture;
    return r;
}

HResult Texture::getSurfaceLevel(uint32_t level, Surface** surface)
{
    if (!surface || level >= m_surfaces.size())
        return HResult::InvalidCall;
    // The reference goes on the texture, which is the count the level surface shares.
    addRef();
    *surface = m_surfaces[level];
    return HResult::Ok;
}

HResult Texture::lockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags)
{
    if (level >= m_surfaces.size())
        return HResult::InvalidCall;
    return m_surfaces[level]->lockRect(locked, rect, flags);
}

HResult Texture::unlockRect(uint32_t level)
{
    if (level >= m_surfaces.size())
        return HResult::InvalidCall;
    return m_surfaces[level]->unlockRect();
}

} // namespace platform
