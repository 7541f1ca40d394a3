/*
 * Tears a texture down. The destructor unregisters it from its device, deletes the surfaces it
 * owns and deletes its GL texture. detach deletes only the GL texture and leaves the surfaces in
 * place as detached shells.
 */
#include "platform/gfx/BaseTexture.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"

#include <epoxy/gl.h>

namespace platform {

BaseTexture::~BaseTexture()
{
    if (m_device) {
        m_device->forgetGl(m_gl, 0);
        m_device->forgetResource(this);
    }
    for (Surface* s : m_surfaces)
        delete s;
    if (m_device && m_gl)
        glDeleteTextures(1, &m_gl);
}

void BaseTexture::detach()
{
    if (m_device && m_gl)
        glDeleteTextures(1, &m_gl);
    m_gl = 0;
    for (Surface* s : m_surfaces)
        s->detach();
    Resource::detach();
}

} // namespace platform
