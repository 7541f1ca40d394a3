// The device's life, frames and targets. The device is spread over files by theme (see
// DeviceState.h); the generated fixed-function programs come from FfpBuilder and
// ShaderGenerator, what GL holds is kept by GlStateCache.
//
// Sections: life and hooks; creation and reset; targets and view port; clear, copies and present.

#include "platform/gfx/DeviceState.h"

#include "platform/gfx/GlContext.h"
#include "platform/gfx/GlFormat.h"
#include "platform/gfx/FloatBits.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/PixelConvert.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/os/DisplayWait.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {
// Clear colour for fresh back buffers after a reset: all four channels are zero, alpha included.
const float kClearBlack[4] = {0, 0, 0, 0};
// Room for a few hundred blocks: a frame of distinct draws fills it now and then.
constexpr uint32_t kUniformStreamBytes = 512 * 1024;
} // namespace

// ---- life and hooks ------------------------------------------------------------------------------

Device::Device() : m(new State()) {}

// Tears the device down only if init got as far as taking the context. The context is made current
// first because every GL delete below acts on it. Resources are detached before the device's own
// references are released, and the Gfx reference taken in init is dropped last.
Device::~Device()
{
    if (!m->ctx)
        return;
    m->ctx->makeCurrent(m->window);
    // What the program still holds survives as an empty shell; then drop our own references.
    std::vector<Resource*> rest(m->live.begin(), m->live.end());
    m->live.clear();
    for (Resource* r : rest)
        r->detach();
    // The back buffer surfaces are detached as well, then released with the other held references
    // below.
    for (Resource* r : {static_cast<Resource*>(m->backColor), static_cast<Resource*>(m->backDepth)})
        if (r)
            r->detach();
    for (int i = 0; i < 8; ++i)
        if (m->textures[i])
            m->textures[i]->release();
    for (Resource* r : {static_cast<Resource*>(m->stream), static_cast<Resource*>(m->indices),
                        static_cast<Resource*>(m->color), static_cast<Resource*>(m->depth),
                        static_cast<Resource*>(m->backColor), static_cast<Resource*>(m->backDepth)})
        if (r)
            r->release();
    for (auto& f : m->fbos)
        glDeleteFramebuffers(1, &f.second);
    m->programs.clear();
    m->fill.release();
    // Pending and spare read-back buffers and their fences are deleted while the context is still
    // current.
    dropReads();
    m->keeper.releaseAll();
    glDeleteFramebuffers(1, &m->scratchFbo);
    glDeleteSamplers(8, m->samplers);
    m->uniformStream.destroy();
    glDeleteVertexArrays(1, &m->vao);
    m->ctx->makeCurrent(nullptr); // the device window may go away next
    m->gfx->release();
}

uint32_t Device::addRef() { return ++m_refs; }

// Deletes the device when the last reference goes. The returned count comes from a local, because
// the members are gone by then.
uint32_t Device::release()
{
    const uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

Gfx* Device::getGfx() const { return m->gfx; }
// The held-fence count is refreshed on every call, so the figures are current when asked for.
const DeviceStats& Device::stats() const
{
    m->stats.fencesHeldNow = static_cast<uint32_t>(m->keeper.heldCount());
    return m->stats;
}
// Turning counting on attaches it to the framebuffer bound now; setRenderTarget rebinds it on
// later target changes.
void Device::setFillCounting(bool on)
{
    m->ctx->ensureCurrent(m->window);
    m->fill.setEnabled(on);
    if (on)
        m->fill.bindTarget(m->boundFbo);
}
bool Device::isFillCounting() const { return m->fill.isEnabled(); }
const FillCounts& Device::lastFrameFill() const { return m->fill.lastFrame(); }
const std::vector<DrawFill>& Device::lastFrameDraws() const { return m->fill.lastFrameDraws(); }
void Device::setFillTag(uint32_t tag) { m->fill.setTag(tag); }
void Device::finish() { glFinish(); }
void Device::setFlushInterval(double milliseconds) { m->pacer.setInterval(milliseconds); }
double Device::getFlushInterval() const { return m->pacer.getInterval(); }
bool Device::isHeadless() const { return m->window == nullptr; }
void Device::setCallHook(DeviceCallHook hook) { m->hook = std::move(hook); }
// Puts the device into the lost state. The next lostQueries calls to testCooperativeLevel report
// DeviceLost and later ones DeviceNotReset, until a reset succeeds. With 2, the queries answer
// Lost, Lost, NotReset.
void Device::simulateDeviceLoss(uint32_t lostQueries)
{
    m->coop = State::Coop::Lost;
    m->lostQueries = lostQueries;
}
// The next count resets fail with Fail, and each one moves a lost device on to not-reset.
void Device::failNextResets(uint32_t count) { m->failResets = count; }
// Vertex uniforms are marked dirty so the next draw sends them again with the new setting.
void Device::setHalfPixelOffset(bool on)
{
    m->halfPixel = on;
    m->dirty.vertexUniforms = true;
}

HResult Device::getDeviceCaps(Caps* caps) const
{
    if (!caps)
        return HResult::InvalidCall;
    *caps = m->gfx->profile().caps;
    return HResult::Ok;
}

// Hands the work gathered since the last hold to the keeper and starts a new scene budget. It does
// nothing when nothing was drawn, so repeated holds with no drawing between them count once.
void Device::State::holdScene()
{
    if (!drawnSinceHold)
        return;
    keeper.hold();
    ++stats.scenesHeld;
    drawnSinceHold = false;
    budget.reset();
}

// A change of draw framebuffer ends the current scene first, so each held scene covers one target.
// A target of 0 means GL_FRAMEBUFFER, which binds both read and draw.
void Device::State::bindDrawFramebuffer(unsigned fbo, unsigned target)
{
    if (fbo != drawFbo)
        holdScene();
    glBindFramebuffer(target ? target : GL_FRAMEBUFFER, fbo);
    drawFbo = fbo;
}

// Clears the bound framebuffer with all write masks opened, since GL clears only what the masks
// let through. The clear's cost is charged to the scene budget first, holding the scene when it
// would overflow. Afterwards the GL state cache forgets its masks and raster state is marked
// dirty, so the next draw restores its own.
void Device::State::clearBound(unsigned bits, const float* rgba, double z, int stencil)
{
    // A clear bins a command into every bin of the target, as a draw of one primitive may.
    const Surface* target = color ? color : depth;
    // With no target bound, the clear counts as one bin.
    const uint64_t bins = target ? SceneBudget::bins(target->m_width, target->m_height) : 1;
    const uint64_t bytes = SceneBudget::drawBytes(1, bins);
    if (budget.wouldOverflow(bytes))
        holdScene();
    budget.add(bytes, bins);
    drawnSinceHold = true;
    glColorMask(1, 1, 1, 1);
    glDepthMask(1);
    glStencilMask(0xFF);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClearDepth(z);
    glClearStencil(stencil);
    glClear(bits);
    gl.forgetWriteMasks();
    dirty.raster = true;
}

// Gives the surface's renderbuffer storage at its size, format and sample count; 0 samples gives a
// plain single-sampled buffer.
void Device::State::allocateRenderbuffer(const Surface* s)
{
    glBindRenderbuffer(GL_RENDERBUFFER, s->m_renderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(s->m_samples),
                                     GlFormat::of(s->m_format).internal, static_cast<GLsizei>(s->m_width),
                                     static_cast<GLsizei>(s->m_height));
}

// ---- creation and reset ----------------------------------------------------------------------------

HResult Device::init(Gfx* gfx, void* window, uint32_t flags, const PresentParameters& pp)
{
    // The Gfx reference taken here is released in the destructor.
    m->gfx = gfx;
    gfx->addRef();
    m->ctx = &gfx->context();
    m->window = static_cast<SDL_Window*>(window);
    m->behaviorFlags = flags;
    if (!m->ctx->makeCurrent(m->window))
        return HResult::NotAvailable;
    // Per-device GL objects: one vertex array kept bound, the uniform stream, eight samplers bound
    // to units 0 to 7, and a scratch framebuffer for reads and copies.
    glGenVertexArrays(1, &m->vao);
    glBindVertexArray(m->vao);
    // The stream is created with the driver's uniform offset alignment; 256 is used only if the
    // query leaves the value unwritten.
    GLint alignment = 256;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    m->uniformStream.create(static_cast<uint32_t>(alignment), kUniformStreamBytes);
    glGenSamplers(8, m->samplers);
    for (GLuint i = 0; i < 8; ++i)
        glBindSampler(i, m->samplers[i]);
    glGenFramebuffers(1, &m->scratchFbo);
    glDisable(GL_DITHER);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    // Rows are packed with no padding both ways, so reads and uploads match tightly packed pixel
    // arrays of any width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The context outlives devices, so set the depth convention either way.
    m->clipControl = gfx->profile().clipControl && m->ctx->hasClipControl();
    if (m->ctx->hasClipControl())
        glClipControl(GL_LOWER_LEFT, m->clipControl ? GL_ZERO_TO_ONE : GL_NEGATIVE_ONE_TO_ONE);

    // The back buffer is a pair of surfaces the device owns. reset gives them storage, and init
    // ends by running reset with the caller's parameters.
    m->backColor = new Surface(this, nullptr);
    m->backColor->m_own = true;
    m->backColor->m_usage = UsageRenderTarget;
    m->backDepth = new Surface(this, nullptr);
    m->backDepth->m_own = true;
    m->backDepth->m_usage = UsageDepthStencil;
    glGenRenderbuffers(1, &m->backColor->m_renderbuffer);
    glGenRenderbuffers(1, &m->backDepth->m_renderbuffer);
    return reset(const_cast<PresentParameters*>(&pp));
}

// Validates the parameters, fills in defaults, rebuilds the back buffer in place and returns every
// state to its defaults, ending with a cleared back buffer bound. It returns DeviceLost while
// simulated loss still has queries to run, and Fail while failNextResets has resets left.
HResult Device::reset(PresentParameters* pp)
{
    m->ctx->ensureCurrent(m->window);
    HOOK(Reset, 0, 0, 0);
    if (!pp)
        return HResult::InvalidCall;
    // A device that is still lost cannot be reset yet.
    if (m->coop == State::Coop::Lost && m->lostQueries > 0)
        return HResult::DeviceLost;
    if (m->failResets > 0) {
        --m->failResets;
        if (m->coop == State::Coop::Lost)
            m->coop = State::Coop::NotReset;
        return HResult::Fail;
    }
    PresentParameters p = *pp;
    // An unknown format takes the desktop mode's. A zero width or height takes the window's
    // drawable size, or 640 by 480 without a window, at least 1 each way.
    if (p.backBufferFormat == Format::Unknown)
        p.backBufferFormat = m->gfx->profile().desktopMode.format;
    if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
        int w = 640, h = 480;
        if (m->window)
            SDL_GL_GetDrawableSize(m->window, &w, &h);
        p.backBufferWidth = static_cast<uint32_t>(std::max(w, 1));
        p.backBufferHeight = static_cast<uint32_t>(std::max(h, 1));
    }
    if (!m->gfx->profile().renderTarget(p.backBufferFormat))
        return HResult::InvalidCall;
    if (p.enableAutoDepthStencil && !m->gfx->profile().depth(p.autoDepthStencilFormat))
        return HResult::InvalidCall;
    // The completed parameters are written back to the caller's copy as well.
    m->pp = p;
    *pp = p;
    if (m->window)
        SDL_GL_SetSwapInterval(p.windowed ? 0 : 1);

    // (Re)build the back buffer storage in the same surface objects.
    auto resize = [&p](Surface* s, Format format) {
        s->m_format = format;
        s->m_width = p.backBufferWidth;
        s->m_height = p.backBufferHeight;
        s->m_samples = p.multiSampleType;
        s->m_pool = Pool::Default;
        State::allocateRenderbuffer(s);
    };
    Surface* c = m->backColor;
    resize(c, p.backBufferFormat);
    // A multisampled back buffer also gets a single-sampled renderbuffer and framebuffer for
    // resolve to blit into before reading or presenting. They are created once and given new
    // storage on later resets.
    if (c->m_samples) {
        if (!c->m_resolveRb) {
            glGenRenderbuffers(1, &c->m_resolveRb);
            glGenFramebuffers(1, &c->m_resolveFbo);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, c->m_resolveRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GlFormat::of(c->m_format).internal, static_cast<GLsizei>(c->m_width),
                              static_cast<GLsizei>(c->m_height));
        m->bindDrawFramebuffer(c->m_resolveFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c->m_resolveRb);
    }
    Surface* d = m->backDepth;
    // Without an automatic depth buffer, the depth surface keeps its old storage and is not bound.
    const bool depth = p.enableAutoDepthStencil;
    if (depth)
        resize(d, p.autoDepthStencilFormat);
    // Framebuffers that included the back buffer are rebuilt on demand.
    for (auto it = m->fbos.begin(); it != m->fbos.end();) {
        if (it->first.first == c || it->first.second == d) {
            glDeleteFramebuffers(1, &it->second);
            it = m->fbos.erase(it);
        } else {
            ++it;
        }
    }
    m->boundFbo = 0;

    // Everything back to the defaults, as after creation.
    m->setDefaults(depth, p.multiSampleType != 0);
    // The texture, stream and index references are dropped, all state is marked dirty and the GL
    // cache forgets raster state, so the next draw sends everything again.
    for (BaseTexture*& t : m->textures)
        dropRef(t);
    dropRef(m->stream);
    dropRef(m->indices);
    m->dirty.all();
    m->gl.forgetRaster();
    // The device counts as working again before the target is set and cleared, since clear does
    // nothing while it is not.
    m->coop = State::Coop::Ok;
    HResult r = setRenderTarget(c, depth ? d : nullptr);
    if (failed(r))
        return r;
    // Nothing in the new buffers yet.
    m->bindDrawFramebuffer(m->boundFbo);
    glDisable(GL_SCISSOR_TEST);
    m->clearBound(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, kClearBlack, 1.0, 0);
    return HResult::Ok;
}

// Answers from the simulated state. Once the lost queries are used up it moves to not-reset, which
// lasts until reset succeeds.
HResult Device::testCooperativeLevel()
{
    switch (m->coop) {
    case State::Coop::Lost:
        if (m->lostQueries > 0) {
            --m->lostQueries;
            return HResult::DeviceLost;
        }
        m->coop = State::Coop::NotReset;
        return HResult::DeviceNotReset;
    case State::Coop::NotReset:
        return HResult::DeviceNotReset;
    default:
        return HResult::Ok;
    }
}

HResult Device::beginScene()
{
    HOOK(BeginScene, 0, 0, 0);
    return HResult::Ok;
}

HResult Device::endScene()
{
    HOOK(EndScene, 0, 0, 0);
    return HResult::Ok;
}

// ---- targets ---------------------------------------------------------------------------------

HResult Device::setRenderTarget(Surface* color, Surface* depth)
{
    m->ctx->ensureCurrent(m->window);
    HOOK(SetRenderTarget, 0, 0, 0);
    // A null colour target keeps the current one; a null depth means no depth surface.
    if (!color)
        color = m->color;
    if (!color || !color->hasGlColor())
        return HResult::InvalidCall;
    if (depth && !isDepthFormat(depth->m_format))
        return HResult::InvalidCall;
    // Framebuffers are cached by colour and depth surface pair, so a pair seen before is rebound
    // without attaching again.
    auto key = std::make_pair(color, depth);
    GLuint fbo = 0;
    auto it = m->fbos.find(key);
    if (it != m->fbos.end()) {
        fbo = it->second;
        m->bindDrawFramebuffer(fbo);
    } else {
        glGenFramebuffers(1, &fbo);
        m->bindDrawFramebuffer(fbo);
        color->attachTo(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
        if (depth)
            depth->attachTo(GL_FRAMEBUFFER, hasStencil(depth->m_format) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
        // An incomplete combination is deleted and the previously bound framebuffer restored,
        // leaving the device's targets unchanged.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glDeleteFramebuffers(1, &fbo);
            m->bindDrawFramebuffer(m->boundFbo);
            return HResult::InvalidCall;
        }
        m->fbos[key] = fbo;
    }
    m->boundFbo = fbo;
    if (m->fill.isEnabled())
        m->fill.bindTarget(fbo);
    // New references are taken before the old ones go, so setting the surface already bound never
    // drops its count to zero on the way.
    color->addRef();
    if (depth)
        depth->addRef();
    if (m->color)
        m->color->release();
    if (m->depth)
        m->depth->release();
    m->color = color;
    m->depth = depth;
    m->dirty.raster = true;
    m->dirty.vertexUniforms = true; // the depth bias counts steps of the depth format
    // A new target gets a view port covering all of it.
    const Viewport vp{0, 0, color->m_width, color->m_height, 0.0f, 1.0f};
    return setViewport(&vp);
}

HResult Device::getRenderTarget(Surface** surface)
{
    if (!surface || !m->color)
        return HResult::InvalidCall;
    m->color->addRef();
    *surface = m->color;
    return HResult::Ok;
}

// The out pointer is written even when there is no depth surface, so the caller gets null along
// with NotAvailable.
HResult Device::getDepthStencilSurface(Surface** surface)
{
    if (!surface)
        return HResult::InvalidCall;
    *surface = m->depth;
    if (!m->depth)
        return HResult::NotAvailable;
    m->depth->addRef();
    return HResult::Ok;
}

// Only back buffer 0 exists, and the caller receives a new reference to it.
HResult Device::getBackBuffer(uint32_t index, Surface** surface)
{
    if (!surface || index != 0)
        return HResult::InvalidCall;
    m->backColor->addRef();
    *surface = m->backColor;
    return HResult::Ok;
}

// Every cached framebuffer using the surface is deleted. If one of them was bound, the bound
// record falls back to 0, so a later bind uses the default framebuffer.
void Device::forgetSurface(Surface* s)
{
    m->ctx->ensureCurrent(m->window);
    for (auto it = m->fbos.begin(); it != m->fbos.end();) {
        if (it->first.first == s || it->first.second == s) {
            if (it->second == m->boundFbo)
                m->boundFbo = 0;
            glDeleteFramebuffers(1, &it->second);
            it = m->fbos.erase(it);
        } else {
            ++it;
        }
    }
}

HResult Device::setViewport(const Viewport* vp)
{
    HOOK(SetViewport, 0, 0, 0);
    if (!vp)
        return HResult::InvalidCall;
    // The view port is stored for getViewport and for clear's scissor, and vertex uniforms are
    // marked dirty to be sent again.
    m->viewport = *vp;
    glViewport(static_cast<GLint>(vp->x), static_cast<GLint>(vp->y), static_cast<GLsizei>(vp->width),
               static_cast<GLsizei>(vp->height));
    glDepthRange(vp->minZ, vp->maxZ);
    m->dirty.vertexUniforms = true;
    return HResult::Ok;
}

HResult Device::getViewport(Viewport* vp) const
{
    if (!vp)
        return HResult::InvalidCall;
    *vp = m->viewport;
    return HResult::Ok;
}

// Clears the whole view port only; any rectangle list is refused. While the device is lost or not
// reset, the call succeeds and does nothing. Depth and stencil are cleared only with a depth
// surface bound, and stencil only when its format has one.
HResult Device::clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t argb, float z, uint32_t stencil)
{
    m->ctx->ensureCurrent(m->window);
    HOOK(Clear, flags, 0, argb);
    if (count != 0 || rects)
        return HResult::InvalidCall;
    if (m->coop != State::Coop::Ok)
        return HResult::Ok;
    GLbitfield bits = 0;
    if (flags & ClearTarget)
        bits |= GL_COLOR_BUFFER_BIT;
    if ((flags & ClearZBuffer) && m->depth)
        bits |= GL_DEPTH_BUFFER_BIT;
    if ((flags & ClearStencil) && m->depth && hasStencil(m->depth->m_format))
        bits |= GL_STENCIL_BUFFER_BIT;
    if (!bits)
        return HResult::Ok;
    m->bindDrawFramebuffer(m->boundFbo);
    // Only inside the view port, whatever the write masks say.
    const Viewport& vp = m->viewport;
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
              static_cast<GLsizei>(vp.height));
    float c[4];
    argbToFloat(argb, c);
    // 16-bit targets take the top bits of each channel, as the engine's own packing does
    // (GL would round to the nearest level instead).
    const Format target = m->color ? m->color->m_format : Format::Unknown;
    if (target == Format::R5G6B5 || target == Format::X1R5G5B5 || target == Format::A1R5G5B5) {
        const bool six = target == Format::R5G6B5;
        // For argb 0xFF8040C0 on R5G6B5: red 0x80 >> 3 = 16, so 16/31 ≈ 0.516. Green 0x40 >> 2 =
        // 16, so 16/63 ≈ 0.254. Blue 0xC0 >> 3 = 24, so 24/31 ≈ 0.774. Alpha is 1 because bit 31
        // is set.
        c[0] = static_cast<float>(((argb >> 16) & 255) >> 3) / 31.0f;
        c[1] = six ? static_cast<float>(((argb >> 8) & 255) >> 2) / 63.0f : static_cast<float>(((argb >> 8) & 255) >> 3) / 31.0f;
        c[2] = static_cast<float>((argb & 255) >> 3) / 31.0f;
        c[3] = (argb >> 31) ? 1.0f : 0.0f;
    }
    // Only the low 8 bits of the stencil value are used.
    m->clearBound(bits, c, z, static_cast<GLint>(stencil & 0xFF));
    glDisable(GL_SCISSOR_TEST);
    // Fill counting records the view port's pixel count and whether the back buffer was the
    // target.
    if (m->fill.isEnabled())
        m->fill.countClear(m->color == m->backColor, uint64_t(vp.width) * vp.height);
    return HResult::Ok;
}

// Copies a multisampled surface into its single-sampled resolve buffer through a temporary read
// framebuffer. Surfaces without samples or without a resolve framebuffer are left as they are. The
// blit counts as drawing for the next hold, and the device's target is bound again afterwards.
void Device::resolve(Surface* s)
{
    if (!s->m_samples || !s->m_resolveFbo)
        return;
    GLuint src = 0;
    glGenFramebuffers(1, &src);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->m_renderbuffer);
    m->bindDrawFramebuffer(s->m_resolveFbo, GL_DRAW_FRAMEBUFFER);
    const GLint w = static_cast<GLint>(s->m_width), h = static_cast<GLint>(s->m_height);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m->drawnSinceHold = true;
    glDeleteFramebuffers(1, &src);
    m->bindDrawFramebuffer(m->boundFbo);
}

// Reads a whole surface as 32-bit ARGB into argb, which must hold width times height values.
// Surfaces with no GL colour are unpacked from their CPU staging copy instead.
bool Device::readSurface(Surface* s, uint32_t* argb)
{
    const size_t n = static_cast<size_t>(s->m_width) * s->m_height;
    if (!s->hasGlColor()) {
        return PixelConvert::unpack(s->m_format, s->m_staging.data(), argb, n);
    }
    resolve(s);
    // The driver flushes what is drawn before it reads: hand it over here, held.
    m->holdScene();
    s->bindForRead(m->scratchFbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, static_cast<GLsizei>(s->m_width), static_cast<GLsizei>(s->m_height), GL_BGRA,
                 GL_UNSIGNED_BYTE, argb);
    m->bindDrawFramebuffer(m->boundFbo);
    // Formats without alpha get it set to 0xFF, so the result is opaque whatever GL returned in
    // that channel.
    if (s->m_format == Format::X8R8G8B8 || s->m_format == Format::X1R5G5B5)
        for (size_t i = 0; i < n; ++i)
            argb[i] |= 0xFF000000u;
    return true;
}

// Copies the whole of src into a dst of the same size; rectangle lists, points, depth formats and
// bump sources are refused. Two GL surfaces are copied by a blit. Otherwise the source is read as
// ARGB and packed into the destination's staging copy.
HResult Device::copyRects(Surface* src, const Rect* srcRects, uint32_t count, Surface* dst, const Point* points)
{
    m->ctx->ensureCurrent(m->window);
    if (!src || !dst || srcRects || count || points)
        return HResult::InvalidCall;
    if (isDepthFormat(src->m_format) || isDepthFormat(dst->m_format) || isBumpFormat(src->m_format))
        return HResult::InvalidCall;
    if (src->m_width != dst->m_width || src->m_height != dst->m_height)
        return HResult::InvalidCall;
    if (src->hasGlColor() && dst->hasGlColor()) {
        resolve(src);
        src->bindForRead(m->scratchFbo);
        GLuint drawFbo = 0;
        glGenFramebuffers(1, &drawFbo);
        m->bindDrawFramebuffer(drawFbo, GL_DRAW_FRAMEBUFFER);
        dst->attachTo(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
        const GLint w = static_cast<GLint>(src->m_width), h = static_cast<GLint>(src->m_height);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        m->drawnSinceHold = true;
        glDeleteFramebuffers(1, &drawFbo);
        m->bindDrawFramebuffer(m->boundFbo);
        return HResult::Ok;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(src->m_width) * src->m_height);
    if (!readSurface(src, pixels.data()))
        return HResult::InvalidCall;
    // Colour into colour only: the packer would also write du/dv from colours.
    if (dst->m_staging.empty() || isBumpFormat(dst->m_format) ||
        !PixelConvert::pack(dst->m_format, pixels.data(), dst->m_staging.data(), pixels.size()))
        return HResult::InvalidCall;
    // Managed destinations are uploaded to GL at once, so the texture matches its new staging
    // contents.
    if (dst->m_pool == Pool::Managed)
        uploadLevel(dst);
    return HResult::Ok;
}

// Starts an asynchronous read of a 32-bit colour surface into a pixel buffer, queued behind
// earlier reads; finishRead collects them in the same order. A spare buffer of exactly the same
// byte size is reused, or else a new one is made.
HResult Device::startRead(Surface* s)
{
    m->ctx->ensureCurrent(m->window);
    if (!s || !s->hasGlColor() || (s->m_format != Format::X8R8G8B8 && s->m_format != Format::A8R8G8B8) ||
        m->reads.size() >= kMaxPendingReads)
        return HResult::InvalidCall;
    State::PendingRead read;
    read.width = s->m_width;
    read.height = s->m_height;
    read.opaque = s->m_format == Format::X8R8G8B8;
    const size_t bytes = size_t(read.width) * read.height * 4;
    auto spare = std::find_if(m->spareReadBuffers.begin(), m->spareReadBuffers.end(),
                              [bytes](const std::pair<unsigned, size_t>& b) { return b.second == bytes; });
    // Clears any earlier GL error, so the check after the read sees only errors from this one.
    glGetError();
    if (spare != m->spareReadBuffers.end()) {
        read.buffer = spare->first;
        m->spareReadBuffers.erase(spare);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
    } else {
        glGenBuffers(1, &read.buffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
    }
    resolve(s);
    m->holdScene();
    s->bindForRead(m->scratchFbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // With a pack buffer bound, the null pointer is an offset of 0 into it, so the pixels land in
    // the buffer and the call need not wait for them.
    glReadPixels(0, 0, GLsizei(read.width), GLsizei(read.height), GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    m->bindDrawFramebuffer(m->boundFbo);
    // On a GL error the buffer is deleted rather than kept as a spare, and nothing is queued.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &read.buffer);
        return HResult::InvalidCall;
    }
    read.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Handed to the rasteriser now (the sync flushes), so the copy runs while the next frame is
    // built; the keeper holds the same fence, so that waiting on read.fence never lets go of
    // its last reference.
    m->drawnSinceHold = true;
    m->holdScene();
    m->reads.push_back(read);
    return HResult::Ok;
}

// Takes the oldest pending read even when the pointer or size does not match; it then returns
// false without copying. It waits on the fence with no time limit, copies the mapped pixels, and
// keeps the buffer as a spare for a later read of the same size.
bool Device::finishRead(uint32_t* argb, uint32_t width, uint32_t height)
{
    m->ctx->ensureCurrent(m->window);
    if (m->reads.empty())
        return false;
    const State::PendingRead read = m->reads.front();
    m->reads.erase(m->reads.begin());
    const size_t bytes = size_t(read.width) * read.height * 4;
    bool ok = argb && width == read.width && height == read.height;
    GLsync fence = static_cast<GLsync>(read.fence);
    if (ok)
        ok = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, ~GLuint64(0)) != GL_WAIT_FAILED;
    // The fence is deleted on every path, so a failed read leaves nothing behind but its spare
    // buffer.
    glDeleteSync(fence);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
    if (ok) {
        const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT);
        ok = mapped != nullptr;
        if (ok) {
            std::memcpy(argb, mapped, bytes);
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    m->spareReadBuffers.emplace_back(read.buffer, bytes);
    if (ok && read.opaque) {
        const size_t n = size_t(read.width) * read.height;
        for (size_t i = 0; i < n; ++i)
            argb[i] |= 0xFF000000u;
    }
    return ok;
}

uint32_t Device::pendingReads() const { return uint32_t(m->reads.size()); }

// Deletes the queued reads with their fences and every spare buffer; the destructor calls it while
// the context is current.
void Device::dropReads()
{
    for (const State::PendingRead& read : m->reads) {
        glDeleteSync(static_cast<GLsync>(read.fence));
        glDeleteBuffers(1, &read.buffer);
    }
    m->reads.clear();
    for (const auto& spare : m->spareReadBuffers)
        glDeleteBuffers(1, &spare.first);
    m->spareReadBuffers.clear();
}

// Ends the frame: updates the buffer byte stats, closes the fill count and tells the pacer a flush
// happened. A lost device then returns DeviceLost without drawing. Otherwise the back buffer is
// resolved, blitted to the window and swapped, while a headless device only holds the scene.
HResult Device::present()
{
    {
        // Making the context current on the window asks the display about it.
        const DisplayWait onTheDisplay;
        m->ctx->ensureCurrent(m->window);
    }
    HOOK(Present, 0, 0, 0);
    // Bytes of buffer data added since the last present: totals of 5000 at the last present and
    // 7000 now give 2000 for the frame.
    m->stats.bufferBytesLastFrame = m->stats.bufferBytes - m->stats.bufferBytesAtPresent;
    m->stats.bufferBytesAtPresent = m->stats.bufferBytes;
    if (m->fill.isEnabled())
        m->fill.endFrame(uint64_t(m->backColor->m_width) * m->backColor->m_height);
    m->pacer.flushed();
    if (m->coop != State::Coop::Ok)
        return HResult::DeviceLost;
    Surface* c = m->backColor;
    resolve(c);
    if (m->window) {
        // The frame's drawing is the driver's own work, however long a software rasteriser
        // takes over a large window on a busy machine: finished here, so that the wait on the
        // display below holds the display's answer alone. Held first, as every scene is, so
        // that the driver never lets go of the fence under its own threads.
        m->holdScene();
        glFinish();
        // The window's drawable is asked of the display (the blit into it, the swap).
        const DisplayWait onTheDisplay;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m->window, &w, &h);
        c->bindForRead(m->scratchFbo);
        // Drawing into framebuffer 0 targets the window itself.
        m->bindDrawFramebuffer(0, GL_DRAW_FRAMEBUFFER);
        // The destination's y runs from h to 0, turning the image upside down. The filter is
        // nearest when the sizes match and linear when the window size differs.
        const GLint bw = static_cast<GLint>(c->m_width), bh = static_cast<GLint>(c->m_height);
        // Row 0 of the back buffer is the top of the picture: flip on the way to the window.
        glBlitFramebuffer(0, 0, bw, bh, 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                          (bw == w && bh == h) ? GL_NEAREST : GL_LINEAR);
        m->drawnSinceHold = true;
        m->ctx->swap(m->window);
    }
    // The window blit is held as its own scene before the keeper ends the frame.
    m->holdScene();
    m->keeper.endFrame();
    // The window blit left framebuffer 0 bound for drawing, so the device's target is bound again;
    // headless devices never changed it.
    if (m->window)
        m->bindDrawFramebuffer(m->boundFbo);
    return HResult::Ok;
}

} // namespace platform
