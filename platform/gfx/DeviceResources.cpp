// The device's resources: textures, cube textures, depth-stencil surfaces and buffers, and the
// upload of a texture level from its CPU copy.

#include "platform/gfx/DeviceState.h"

#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GlContext.h"
#include "platform/gfx/GlFormat.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/PixelConvert.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/VertexBuffer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {
// The unit that buildTexture and uploadLevel select with glActiveTexture before binding a texture
// to create or fill its storage.
constexpr GLenum kScratchUnit = GL_TEXTURE0 + 15;
const float kClearBlack[4] = {0, 0, 0, 0};

// Counts the levels of a full mip chain down to 1x1, adding one level for each halving of the
// larger side. For 256x64 the loop sees s = 256, 128, …, 2, eight halvings, so it returns 9. For
// 300 wide it also returns 9, and for 1x1 it returns 1.
uint32_t fullLevels(uint32_t w, uint32_t h)
{
    uint32_t n = 1;
    for (uint32_t s = std::max(w, h); s > 1; s >>= 1)
        ++n;
    return n;
}
} // namespace

// The texture's fields are set before any GL work. Surfaces are built for every pool, so a
// system-memory texture has the same surface list as a GL one.
void Device::State::buildTexture(Device* device, BaseTexture* t, uint32_t faces, uint32_t width, uint32_t height,
                                 uint32_t levels, uint32_t usage, Format format, Pool pool)
{
    const bool cube = faces == 6;
    const uint32_t most = fullLevels(width, height);
    // Zero asks for the full chain, and a larger request is clamped to it, so asking for 10 levels
    // on a 16x16 texture gives 5.
    levels = levels == 0 ? most : std::min(levels, most);
    t->m_levels = levels;
    t->m_format = format;
    t->m_pool = pool;
    t->m_usage = usage;
    // A system-memory texture gets no GL object; only its surfaces' CPU copies hold its pixels.
    if (pool != Pool::SystemMem) {
        const GlFormat g = GlFormat::of(format);
        const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        glGenTextures(1, &t->m_gl);
        glActiveTexture(kScratchUnit);
        glBindTexture(target, t->m_gl);
        // Each face and level gets storage with null data, so it is undefined until uploaded or
        // cleared. Each level halves the size, clamped to 1, so level 5 of a 64x16 texture is 2x1.
        // Cube face f goes to the f-th target counted from POSITIVE_X.
        for (uint32_t f = 0; f < faces; ++f)
            for (uint32_t l = 0; l < levels; ++l)
                glTexImage2D(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + f : GL_TEXTURE_2D, static_cast<GLint>(l),
                             static_cast<GLint>(g.internal), static_cast<GLsizei>(std::max(1u, width >> l)),
                             static_cast<GLsizei>(std::max(1u, height >> l)), 0, g.format, g.type, nullptr);
        // Capping the level range at the levels actually allocated keeps a shorter-than-full chain
        // complete for mipmapped sampling.
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
        g.applySwizzle(target);
    }
    // The surfaces are appended face-major: all levels of face 0, then those of face 1. So face f,
    // level l sits at index f * levels + l of m_surfaces.
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t l = 0; l < levels; ++l) {
            // The texture is passed as the surface's container; uploadLevel reaches the GL name
            // through it.
            Surface* s = new Surface(device, t);
            s->m_kind = cube ? Surface::Kind::CubeFace : Surface::Kind::TextureLevel;
            s->m_format = format;
            s->m_pool = pool;
            s->m_usage = usage;
            s->m_width = std::max(1u, width >> l);
            s->m_height = std::max(1u, height >> l);
            s->m_level = l;
            s->m_face = f;
            // Pools other than Default keep a zero-filled CPU copy of width * height *
            // bytesPerPixel bytes. A Default-pool surface's copy stays empty, which makes
            // uploadLevel return without uploading.
            if (pool != Pool::Default)
                s->m_staging.assign(static_cast<size_t>(s->m_width) * s->m_height * bytesPerPixel(format), 0);
            t->m_surfaces.push_back(s);
        }
}

// Usage and format are checked against the profile before anything is created. Render targets and
// depth-stencil textures must use the Default pool. System-memory textures need only a format with
// a known pixel size that is not depth. A refused call after the out check leaves *out null.
HResult Device::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                              Pool pool, Texture** out)
{
    // The GL calls below act on whichever context is current, so the device's own is made current
    // first.
    m->ctx->ensureCurrent(m->window);
    if (!out || width == 0 || height == 0)
        return HResult::InvalidCall;
    *out = nullptr;
    const GfxProfile& prof = m->gfx->profile();
    if (usage & UsageRenderTarget) {
        if (!prof.renderTarget(format) || pool != Pool::Default)
            return HResult::InvalidCall;
    } else if (usage & UsageDepthStencil) {
        if (!prof.depth(format) || pool != Pool::Default)
            return HResult::InvalidCall;
    } else if (pool == Pool::SystemMem) {
        if (bytesPerPixel(format) == 0 || isDepthFormat(format))
            return HResult::InvalidCall;
    } else if (!prof.texture(format) || isDepthFormat(format)) {
        return HResult::InvalidCall;
    }
    if (width > prof.caps.maxTextureWidth || height > prof.caps.maxTextureHeight)
        return HResult::InvalidCall;
    Texture* t = new Texture(this);
    State::buildTexture(this, t, 1, width, height, levels, usage, format, pool);
    // New targets start empty (GL leaves fresh storage undefined).
    if (usage & (UsageRenderTarget | UsageDepthStencil)) {
        // The new texture is attached to the scratch framebuffer only for the clear. It is
        // detached afterwards and boundFbo is bound again, so the caller's target is unchanged.
        m->bindDrawFramebuffer(m->scratchFbo);
        // A format with stencil attaches at the combined point so that the clear reaches both
        // depth and stencil.
        const GLenum a = (usage & UsageRenderTarget) ? GL_COLOR_ATTACHMENT0
                         : hasStencil(format)       ? GL_DEPTH_STENCIL_ATTACHMENT
                                                    : GL_DEPTH_ATTACHMENT;
        glFramebufferTexture2D(GL_FRAMEBUFFER, a, GL_TEXTURE_2D, t->m_gl, 0);
        // With no color attachment, draw and read buffers are set to none for the depth-only
        // framebuffer. They are set back to color attachment 0 once the texture is detached.
        if (!(usage & UsageRenderTarget)) {
            glDrawBuffer(GL_NONE);
            glReadBuffer(GL_NONE);
        }
        // The clear must reach the whole texture, not a scissor rectangle left by earlier drawing.
        glDisable(GL_SCISSOR_TEST);
        // Color targets clear to transparent black; depth targets clear to depth 1.0 and stencil
        // 0.
        m->clearBound((usage & UsageRenderTarget) ? GL_COLOR_BUFFER_BIT : (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT),
                      kClearBlack, 1.0, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, a, GL_TEXTURE_2D, 0, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        m->bindDrawFramebuffer(m->boundFbo);
    }
    m->live.insert(t);
    *out = t;
    return HResult::Ok;
}

// One edge gives both width and height of all six faces. Render-target cubes need a render-target
// format, and other cubes need a non-depth texture format. Depth-stencil usage is refused for any
// cube. Cube faces are not cleared after creation.
HResult Device::createCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, Pool pool,
                                  CubeTexture** out)
{
    m->ctx->ensureCurrent(m->window);
    if (!out || edge == 0)
        return HResult::InvalidCall;
    *out = nullptr;
    const GfxProfile& prof = m->gfx->profile();
    if ((usage & UsageRenderTarget) ? !prof.renderTarget(format) : (!prof.texture(format) || isDepthFormat(format)))
        return HResult::InvalidCall;
    if (usage & UsageDepthStencil)
        return HResult::InvalidCall;
    if (edge > prof.caps.maxTextureWidth || edge > prof.caps.maxTextureHeight)
        return HResult::InvalidCall;
    CubeTexture* t = new CubeTexture(this);
    State::buildTexture(this, t, 6, edge, edge, levels, usage, format, pool);
    m->live.insert(t);
    *out = t;
    return HResult::Ok;
}

HResult Device::createDepthStencilSurface(uint32_t width, uint32_t height, Format format, uint32_t ms, Surface** out)
{
    m->ctx->ensureCurrent(m->window);
    const GfxProfile& prof = m->gfx->profile();
    if (!out)
        return HResult::InvalidCall;
    *out = nullptr;
    if (width == 0 || height == 0 || !prof.depth(format))
        return HResult::InvalidCall;
    // Past the largest size GL would leave an incomplete renderbuffer behind an Ok.
    if (width > prof.caps.maxTextureWidth || height > prof.caps.maxTextureHeight)
        return HResult::InvalidCall;
    // A standalone renderbuffer with no container texture, marked as owning itself.
    Surface* s = new Surface(this, nullptr);
    s->m_own = true;
    s->m_kind = Surface::Kind::Renderbuffer;
    s->m_format = format;
    s->m_pool = Pool::Default;
    s->m_usage = UsageDepthStencil;
    s->m_width = width;
    s->m_height = height;
    s->m_samples = ms;
    glGenRenderbuffers(1, &s->m_renderbuffer);
    // allocateRenderbuffer reads the format, size and sample count set above, so those fields must
    // be filled before this call.
    State::allocateRenderbuffer(s);
    m->live.insert(s);
    *out = s;
    return HResult::Ok;
}

// A surface with no container (a renderbuffer), a texture with no GL name (system memory) or an
// empty CPU copy (Default pool) returns before touching GL.
void Device::uploadLevel(Surface* s)
{
    m->ctx->ensureCurrent(m->window);
    BaseTexture* t = s->m_container;
    if (!t || !t->glName() || s->m_staging.empty())
        return;
    const GlFormat g = GlFormat::of(s->m_format);
    const GLenum target = t->kind() == BaseTexture::Kind::Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const GLenum image = s->glImage();
    glActiveTexture(kScratchUnit);
    glBindTexture(target, t->glName());
    const size_t n = static_cast<size_t>(s->m_width) * s->m_height;
    const void* data = s->m_staging.data();
    std::vector<int16_t> wide;
    // For formats whose GlFormat asks for widening, PixelConvert writes four int16 values per
    // pixel into a temporary buffer, and that buffer is uploaded instead. A 4x4 level needs 64
    // values.
    if (g.widen) {
        wide.resize(n * 4);
        PixelConvert::widenBumpLuminance(s->m_format, s->m_staging.data(), wide.data(), n);
        data = wide.data();
    }
    // The CPU copy is tightly packed, so alignment 1 is needed. With the default of 4, a row of
    // three 2-byte pixels (6 bytes) would be read as padded to 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A texture a queued scene samples makes the driver flush that scene before the copy: hand
    // it over here, so that it is held as every scene is.
    m->holdScene();
    // The whole level is replaced from (0, 0).
    glTexSubImage2D(image, static_cast<GLint>(s->m_level), 0, 0, static_cast<GLsizei>(s->m_width),
                    static_cast<GLsizei>(s->m_height), g.format, g.type, data);
}

// The full description is stored in m_desc. Only the length and whether UsageDynamic is set reach
// init.
HResult Device::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvfCode, Pool pool, VertexBuffer** out)
{
    m->ctx->ensureCurrent(m->window);
    if (!out || length == 0)
        return HResult::InvalidCall;
    VertexBuffer* b = new VertexBuffer(this);
    b->m_desc = {length, usage, fvfCode, pool};
    b->init(length, (usage & UsageDynamic) != 0);
    m->live.insert(b);
    *out = b;
    return HResult::Ok;
}

// Only 16-bit indices are accepted; any other index format is refused.
HResult Device::createIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** out)
{
    m->ctx->ensureCurrent(m->window);
    if (!out || length == 0 || format != Format::Index16)
        return HResult::InvalidCall;
    IndexBuffer* b = new IndexBuffer(this);
    b->init(length, (usage & UsageDynamic) != 0);
    b->m_pool = pool;
    b->m_usage = usage;
    m->live.insert(b);
    *out = b;
    return HResult::Ok;
}

} // namespace platform
