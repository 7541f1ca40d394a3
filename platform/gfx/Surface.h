#pragma once

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Resource.h"

#include <vector>

namespace platform {

class BaseTexture;

// One image: a texture level, a cube face level, the back buffer, or a depth-stencil surface.
// A surface of a texture shares the texture's reference count.
class Surface : public Resource {
public:
    uint32_t addRef() override;
    uint32_t release() override;

    HResult getDesc(SurfaceDesc* desc) const;
    // Pixels in the format's own layout, row 0 at the top. Managed and system-memory levels only.
    HResult lockRect(LockedRect* locked, const Rect* rect, uint32_t flags);
    HResult unlockRect();

    Format format() const { return m_format; }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }

private:
    friend class Device;
    friend class BaseTexture;

    enum class Kind { TextureLevel, CubeFace, Renderbuffer };

    Surface(Device* device, BaseTexture* container) : Resource(device), m_container(container) {}
    ~Surface() override;
    void detach() override;
    void deleteGl();

    bool hasGlColor() const;
    // GL image of a texture level: the 2D target, or the cube face's own target.
    unsigned glImage() const;
    // Attaches the surface's storage (renderbuffer or texture level) to the bound framebuffer.
    void attachTo(unsigned framebuffer, unsigned attachment) const;
    // Binds a single-sample framebuffer holding the colour for reading: the resolved copy of a
    // multisampled surface, else `scratchFbo` with the surface attached.
    void bindForRead(unsigned scratchFbo) const;
    bool isSystemMemory() const { return m_pool == Pool::SystemMem; }

    BaseTexture* m_container;
    Kind m_kind = Kind::Renderbuffer;
    Format m_format = Format::Unknown;
    Pool m_pool = Pool::Default;
    uint32_t m_usage = 0;
    uint32_t m_width = 0, m_height = 0;
    uint32_t m_level = 0;
    uint32_t m_face = 0;
    uint32_t m_samples = 0;
    unsigned m_renderbuffer = 0; // own storage of a back buffer or depth-stencil surface
    unsigned m_resolveFbo = 0;   // single-sample copy of a multisampled colour buffer
    unsigned m_resolveRb = 0;
    std::vector<uint8_t> m_staging; // CPU copy in the format's layout (managed and system memory)
    bool m_locked = false;
    uint32_t m_lockFlags = 0;
    bool m_own = false; // not part of a texture: counts its own references
};

} // namespace platform
