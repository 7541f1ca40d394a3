/*
 * Reference counting, GL teardown and CPU locking for one image. A surface inside a texture passes
 * addRef and release to the texture's count, so the texture and its levels live and die together;
 * a surface with no container counts for itself. lockRect hands out a pointer into the staging
 * copy, and unlockRect hands a written managed level to the device for upload. Reading binds
 * either the resolved single-sample copy or a scratch framebuffer with the storage attached.
 */
#include "platform/gfx/Surface.h"

#include "platform/gfx/BaseTexture.h"
#include "platform/gfx/Device.h"

#include <epoxy/gl.h>

namespace platform {

uint32_t Surface::addRef() { return m_container ? m_container->addRef() : Resource::addRef(); }

uint32_t Surface::release() { return m_container ? m_container->release() : Resource::release(); }

Surface::~Surface()
{
    // With no device there is nothing to forget or delete.
    if (!m_device)
        return;
    m_device->forgetSurface(this);
    // Only a surface with no container is registered as a resource of its own; a level is reached
    // through its texture.
    if (!m_container)
        m_device->forgetResource(this);
    deleteGl();
}

void Surface::detach()
{
    if (m_device)
        deleteGl();
    // The names are zeroed so that no later deleteGl deletes them a second time.
    m_renderbuffer = m_resolveRb = m_resolveFbo = 0;
    Resource::detach();
}

bool Surface::hasGlColor() const
{
    // Depth formats never count as colour, whatever storage they have.
    if (isDepthFormat(m_format))
        return false;
    if (m_kind == Kind::Renderbuffer)
        return m_renderbuffer != 0;
    return m_container && m_container->glName() != 0;
}

void Surface::deleteGl()
{
    if (m_renderbuffer)
        glDeleteRenderbuffers(1, &m_renderbuffer);
    if (m_resolveRb)
        glDeleteRenderbuffers(1, &m_resolveRb);
    if (m_resolveFbo)
        glDeleteFramebuffers(1, &m_resolveFbo);
}

unsigned Surface::glImage() const
{
    // Engine face order is -X, +X, -Y, +Y, -Z, +Z; GL's starts with +X.
    return m_kind == Kind::CubeFace ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + (m_face ^ 1u) : GL_TEXTURE_2D;
}

void Surface::attachTo(unsigned framebuffer, unsigned attachment) const
{
    // Own renderbuffer storage wins; otherwise the texture level is attached, and name 0 when
    // there is no container.
    if (m_renderbuffer)
        glFramebufferRenderbuffer(framebuffer, attachment, GL_RENDERBUFFER, m_renderbuffer);
    else
        glFramebufferTexture2D(framebuffer, attachment, glImage(), m_container ? m_container->glName() : 0,
                               static_cast<GLint>(m_level));
}

void Surface::bindForRead(unsigned scratchFbo) const
{
    // A multisampled surface is read through its resolve framebuffer; without one it falls back to
    // the scratch attachment like a single-sample surface.
    if (m_samples && m_resolveFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolveFbo);
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scratchFbo);
    attachTo(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
}

HResult Surface::getDesc(SurfaceDesc* desc) const
{
    if (!desc)
        return HResult::InvalidCall;
    desc->format = m_format;
    desc->type = ResourceType::Surface;
    desc->usage = m_usage;
    desc->pool = m_pool;
    // Tightly packed size, for example 256 x 128 at 4 bytes per pixel gives 131072.
    desc->size = m_width * m_height * bytesPerPixel(m_format);
    desc->multiSampleType = m_samples;
    desc->width = m_width;
    desc->height = m_height;
    return HResult::Ok;
}

HResult Surface::lockRect(LockedRect* locked, const Rect* rect, uint32_t flags)
{
    // A second lock before unlock is refused, as is a surface with no staging copy.
    if (!locked || m_locked || m_staging.empty())
        return HResult::InvalidCall;
    const uint32_t bpp = bytesPerPixel(m_format);
    size_t offset = 0;
    if (rect) {
        // Right and bottom are exclusive, and the rectangle must be non-empty and inside the
        // image.
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(m_width) ||
            rect->bottom > static_cast<int32_t>(m_height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return HResult::InvalidCall;
        // For example top 2, left 3, width 64, 4 bytes per pixel: (2 * 64 + 3) * 4 = 524. The
        // pitch stays a full row.
        offset = (static_cast<size_t>(rect->top) * m_width + static_cast<size_t>(rect->left)) * bpp;
    }
    locked->pitch = static_cast<int32_t>(m_width * bpp);
    locked->bits = m_staging.data() + offset;
    m_locked = true;
    m_lockFlags = flags;
    return HResult::Ok;
}

HResult Surface::unlockRect()
{
    if (!m_locked)
        return HResult::InvalidCall;
    m_locked = false;
    // Only writable locks of managed surfaces are uploaded; read-only locks and system-memory
    // surfaces stay CPU-side.
    if (!(m_lockFlags & LockReadOnly) && m_pool == Pool::Managed && m_device)
        m_device->uploadLevel(this);
    return HResult::Ok;
}

} // namespace platform
