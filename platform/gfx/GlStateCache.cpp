// GL's side of the device's states.
//
// Sections: translation of state values into GL enums; raster groups (depth, blend, cull and fill,
// stencil, colour mask, multisampling, depth bias, clip planes); samplers and texture units;
// program, vertex layout and index buffer; forgetting.

#include "platform/gfx/GlStateCache.h"

#include "platform/gfx/FloatBits.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Values 1 to 8 index the table in order, so 4 gives GL_LEQUAL; 0 and anything above 8 give
// GL_ALWAYS.
GLenum glCompare(uint32_t c)
{
    static const GLenum t[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return c <= 8 ? t[c] : GL_ALWAYS;
}

// Unknown factors fall back to GL_ONE; the two BothSrcAlpha values are resolved in applyBlend,
// which overrides both factors.
GLenum glBlend(uint32_t b)
{
    switch (b) {
    case BlendZero:
        return GL_ZERO;
    case BlendSrcColor:
        return GL_SRC_COLOR;
    case BlendInvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendSrcAlpha:
        return GL_SRC_ALPHA;
    case BlendInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendDestAlpha:
        return GL_DST_ALPHA;
    case BlendInvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case BlendDestColor:
        return GL_DST_COLOR;
    case BlendInvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    case BlendSrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum glBlendEquationOf(uint32_t op)
{
    switch (op) {
    case BlendOpSubtract:
        return GL_FUNC_SUBTRACT;
    case BlendOpRevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOpMin:
        return GL_MIN;
    case BlendOpMax:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// The saturating ops map to GL_INCR and GL_DECR, which clamp; the plain Incr and Decr map to the
// wrapping ops.
GLenum glStencilOpOf(uint32_t op)
{
    switch (op) {
    case StencilOpZero:
        return GL_ZERO;
    case StencilOpReplace:
        return GL_REPLACE;
    case StencilOpIncrSat:
        return GL_INCR;
    case StencilOpDecrSat:
        return GL_DECR;
    case StencilOpInvert:
        return GL_INVERT;
    case StencilOpIncr:
        return GL_INCR_WRAP;
    case StencilOpDecr:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

// Without mirror clamp support, MirrorOnce falls back to clamp-to-edge.
GLint glWrap(uint32_t a, bool mirrorClamp)
{
    switch (a) {
    case AddressMirror:
        return GL_MIRRORED_REPEAT;
    case AddressClamp:
        return GL_CLAMP_TO_EDGE;
    case AddressBorder:
        return GL_CLAMP_TO_BORDER;
    case AddressMirrorOnce:
        return mirrorClamp ? GL_MIRROR_CLAMP_TO_EDGE : GL_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// FilterNone gives a filter without mipmaps, FilterPoint picks the nearest level, and any other
// value blends two levels; linear with FilterPoint gives GL_LINEAR_MIPMAP_NEAREST.
GLint glMinFilter(bool linear, uint32_t mip)
{
    if (mip == FilterNone)
        return linear ? GL_LINEAR : GL_NEAREST;
    if (mip == FilterPoint)
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

// The cached value starts at -1, which equals neither 0 nor 1, so the first call always reaches
// GL; after that GL is called only on a change.
void enable(GLenum cap, int& cached, bool on)
{
    if (cached != static_cast<int>(on)) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
        cached = on;
    }
}

} // namespace

void GlStateCache::applyDepth(const EngineState& st, bool hasDepthBuffer)
{
    Raster& c = m_raster;
    // A target without a depth buffer keeps the test off whatever ZEnable says.
    enable(GL_DEPTH_TEST, c.depthTest, st.render(RenderStateType::ZEnable) != 0 && hasDepthBuffer);
    // The depth function and mask are kept current even while the test is off, so turning it on
    // needs no further calls.
    const GLenum df = glCompare(st.render(RenderStateType::ZFunc));
    if (c.depthFunc != df)
        glDepthFunc(c.depthFunc = df);
    const int dm = st.render(RenderStateType::ZWriteEnable) ? 1 : 0;
    if (c.depthMask != dm)
        glDepthMask(static_cast<GLboolean>(c.depthMask = dm));
}

void GlStateCache::applyBlend(const EngineState& st)
{
    Raster& c = m_raster;
    enable(GL_BLEND, c.blend, st.render(RenderStateType::AlphaBlendEnable) != 0);
    const uint32_t src = st.render(RenderStateType::SrcBlend);
    GLenum bs = glBlend(src), bd = glBlend(st.render(RenderStateType::DestBlend));
    // These source values set both factors and override DestBlend entirely.
    if (src == BlendBothSrcAlpha) {
        bs = GL_SRC_ALPHA;
        bd = GL_ONE_MINUS_SRC_ALPHA;
    } else if (src == BlendBothInvSrcAlpha) {
        bs = GL_ONE_MINUS_SRC_ALPHA;
        bd = GL_SRC_ALPHA;
    }
    // glBlendFunc sets both factors at once, so the pair is compared and sent together.
    if (c.blendSrc != bs || c.blendDst != bd) {
        glBlendFunc(bs, bd);
        c.blendSrc = bs;
        c.blendDst = bd;
    }
    const GLenum eq = glBlendEquationOf(st.render(RenderStateType::BlendOp));
    if (c.blendEq != eq)
        glBlendEquation(c.blendEq = eq);
}

void GlStateCache::applyCullAndFill(const EngineState& st)
{
    Raster& c = m_raster;
    // Rows are stored top-down, so GL's counter-clockwise is the screen's clockwise.
    const uint32_t cull = st.render(RenderStateType::CullMode);
    enable(GL_CULL_FACE, c.cull, cull == CullCw || cull == CullCcw);
    // Any value other than CullCw, including no culling, records GL_BACK; this has no effect while
    // GL_CULL_FACE is off.
    const GLenum face = cull == CullCw ? GL_FRONT : GL_BACK;
    if (c.cullFace != face)
        glCullFace(c.cullFace = face);
    const uint32_t fill = st.render(RenderStateType::FillMode);
    // Any fill value other than point or wireframe gives solid fill.
    const GLenum pm = fill == FillPoint ? GL_POINT : fill == FillWireframe ? GL_LINE : GL_FILL;
    if (c.polygonMode != pm)
        glPolygonMode(GL_FRONT_AND_BACK, c.polygonMode = pm);
}

void GlStateCache::applyStencil(const EngineState& st)
{
    Raster& c = m_raster;
    enable(GL_STENCIL_TEST, c.stencil, st.render(RenderStateType::StencilEnable) != 0);
    const GLenum sf = glCompare(st.render(RenderStateType::StencilFunc));
    const uint32_t sr = st.render(RenderStateType::StencilRef), sm = st.render(RenderStateType::StencilMask);
    // Function, reference and mask share one GL call, so a change in any of them resends all
    // three; only the reference's low 8 bits reach GL, while the cache keeps the full value.
    if (c.stencilFunc != sf || c.stencilRef != sr || c.stencilMask != sm) {
        glStencilFunc(sf, static_cast<GLint>(sr & 0xFF), sm);
        c.stencilFunc = sf;
        c.stencilRef = sr;
        c.stencilMask = sm;
    }
    const GLenum s1 = glStencilOpOf(st.render(RenderStateType::StencilFail)),
                 s2 = glStencilOpOf(st.render(RenderStateType::StencilZFail)),
                 s3 = glStencilOpOf(st.render(RenderStateType::StencilPass));
    // glStencilOp takes all three outcomes together, so they are compared and sent as a group.
    if (c.sFail != s1 || c.sZFail != s2 || c.sPass != s3) {
        glStencilOp(s1, s2, s3);
        c.sFail = s1;
        c.sZFail = s2;
        c.sPass = s3;
    }
    const uint32_t sw = st.render(RenderStateType::StencilWriteMask);
    if (c.stencilWrite != sw)
        glStencilMask(c.stencilWrite = sw);
}

void GlStateCache::applyColorMask(const EngineState& st)
{
    // Only the four channel bits are kept; the cache's starting value 0xFF lies outside 0 to 15,
    // so the first call and the first call after forgetWriteMasks always reach GL.
    const uint32_t cm = st.render(RenderStateType::ColorWriteEnable) & 15u;
    if (m_raster.colorMask != cm) {
        glColorMask(cm & ColorWriteRed ? 1 : 0, cm & ColorWriteGreen ? 1 : 0, cm & ColorWriteBlue ? 1 : 0,
                    cm & ColorWriteAlpha ? 1 : 0);
        m_raster.colorMask = cm;
    }
}

void GlStateCache::applyMultisample(const EngineState& st)
{
    enable(GL_MULTISAMPLE, m_raster.multisample, st.render(RenderStateType::MultiSampleAntiAlias) != 0);
}

void GlStateCache::applyClipPlanes(const EngineState& st)
{
    // Bits 0 to 5 map to GL_CLIP_DISTANCE0 to 5; a mask of 5 enables distances 0 and 2 and
    // disables the other four.
    const uint32_t clip = st.render(RenderStateType::ClipPlaneEnable) & 63u;
    if (m_raster.clipMask != clip) {
        // All six are reset on any change, not just the bits that differ.
        for (GLenum i = 0; i < 6; ++i) {
            if (clip & (1u << i))
                glEnable(GL_CLIP_DISTANCE0 + i);
            else
                glDisable(GL_CLIP_DISTANCE0 + i);
        }
        m_raster.clipMask = clip;
    }
}

void GlStateCache::applyRaster(const EngineState& st, bool hasDepthBuffer)
{
    // Each group checks its own cache; only the depth group depends on hasDepthBuffer.
    applyDepth(st, hasDepthBuffer);
    applyBlend(st);
    applyCullAndFill(st);
    applyStencil(st);
    applyColorMask(st);
    applyMultisample(st);
    applyClipPlanes(st);
}

void GlStateCache::applySampler(uint32_t unit, unsigned smp, const uint32_t* t, bool depthCompare, bool mirrorClamp)
{
    // `t` must hold the stage's states at the positions tsIndex gives.
    auto T = [&](TextureStageStateType x) { return t[tsIndex(x)]; };
    Sampler want;
    want.wrapS = glWrap(T(TextureStageStateType::AddressU), mirrorClamp);
    want.wrapT = glWrap(T(TextureStageStateType::AddressV), mirrorClamp);
    want.wrapR = glWrap(T(TextureStageStateType::AddressW), mirrorClamp);
    argbToFloat(T(TextureStageStateType::BorderColor), want.border);
    // Filter values at or above FilterLinear count as linear.
    want.mag = T(TextureStageStateType::MagFilter) >= FilterLinear ? GL_LINEAR : GL_NEAREST;
    want.min = glMinFilter(T(TextureStageStateType::MinFilter) >= FilterLinear, T(TextureStageStateType::MipFilter));
    // The bias is kept as float bits in the 32-bit state and reinterpreted here.
    want.lodBias = bitsToFloat(T(TextureStageStateType::MipMapLodBias));
    want.compare = depthCompare ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE;
    // Only what differs from what the sampler already holds.
    Sampler& have = m_samplers[unit];
    auto update = [smp](GLint had, GLint wanted, GLenum name) {
        if (had != wanted)
            glSamplerParameteri(smp, name, wanted);
    };
    update(have.wrapS, want.wrapS, GL_TEXTURE_WRAP_S);
    update(have.wrapT, want.wrapT, GL_TEXTURE_WRAP_T);
    update(have.wrapR, want.wrapR, GL_TEXTURE_WRAP_R);
    // The four floats are compared byte for byte.
    if (std::memcmp(have.border, want.border, sizeof want.border) != 0)
        glSamplerParameterfv(smp, GL_TEXTURE_BORDER_COLOR, want.border);
    update(have.mag, want.mag, GL_TEXTURE_MAG_FILTER);
    update(have.min, want.min, GL_TEXTURE_MIN_FILTER);
    // The starting value of -1e30 makes the first call send any ordinary bias.
    if (have.lodBias != want.lodBias)
        glSamplerParameterf(smp, GL_TEXTURE_LOD_BIAS, want.lodBias);
    // The compare function is always LEQUAL and is sent only together with a change of mode.
    if (have.compare != want.compare) {
        glSamplerParameteri(smp, GL_TEXTURE_COMPARE_MODE, want.compare);
        glSamplerParameteri(smp, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    // The cache takes every wanted value, so the next call compares against exactly what was just
    // sent.
    have = want;
}

bool GlStateCache::bindTexture(uint32_t unit, unsigned target, unsigned name)
{
    Unit& u = m_units[unit];
    // An unchanged unit makes no GL calls; otherwise the active texture unit is left on `unit`
    // afterwards.
    if (u.target == target && u.name == name)
        return false;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(target, name);
    u = {target, name};
    return true;
}

void GlStateCache::useProgram(unsigned program)
{
    if (m_program != program) {
        m_program = program;
        glUseProgram(program);
    }
}

// Always rebinds the array buffer and resets every pointer; callers use layoutIs to skip a repeat.
// Attribute slots are fixed: 0 position, 1 normal, 2 diffuse, 3 specular, 4 to 11 texture sets.
// For example, a position of three floats with normal, diffuse and one 2-float set puts the normal
// at offset 12, diffuse at 24 and the set at 28.
void GlStateCache::applyLayout(uint32_t f, uint32_t stride, unsigned buffer)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei s = static_cast<GLsizei>(stride);
    size_t off = 0;
    auto ptr = [](size_t o) { return reinterpret_cast<const void*>(o); };
    const uint32_t pos = f & fvf::PositionMask;
    bool on[12] = {};
    // A transformed position is four floats; any other non-zero position is three floats, plus
    // skipped blend data.
    if (pos == fvf::XyzRhw) {
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, s, ptr(off));
        off += 16;
        on[0] = true;
    } else if (pos) {
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, ptr(off));
        on[0] = true;
        off += 12;
        if (pos >= fvf::XyzB1)
            off += 4 * ((pos - fvf::XyzRhw) / 2); // blend weights (and packed indices): not used
    }
    if (f & fvf::Normal) {
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, s, ptr(off));
        on[1] = true;
        off += 12;
    }
    // Point size takes 4 bytes of the vertex but no attribute.
    if (f & fvf::PSize)
        off += 4;
    if (f & fvf::Diffuse) {
        // Four unsigned bytes normalised to 0 to 1.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, ptr(off));
        on[2] = true;
        off += 4;
    }
    if (f & fvf::Specular) {
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, ptr(off));
        on[3] = true;
        off += 4;
    }
    // The set count comes from the format bits and is capped at 8, so slots never pass 11.
    const uint32_t sets = std::min<uint32_t>((f & fvf::TexCountMask) >> fvf::TexCountShift, 8);
    for (uint32_t i = 0; i < sets; ++i) {
        const uint32_t n = fvf::texCoordFloats(f, i);
        glVertexAttribPointer(4 + i, static_cast<GLint>(n), GL_FLOAT, GL_FALSE, s, ptr(off));
        on[4 + i] = true;
        off += 4 * n;
    }
    // Slots left unset above are disabled, so attributes from an earlier layout do not linger.
    for (GLuint i = 0; i < 12; ++i) {
        if (on[i])
            glEnableVertexAttribArray(i);
        else
            glDisableVertexAttribArray(i);
    }
    m_layoutBuffer = buffer;
}

void GlStateCache::bindIndexBuffer(unsigned buffer)
{
    if (m_indexBuffer != buffer) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        m_indexBuffer = buffer;
    }
}

// The colour mask and depth mask go back to values no applied state equals, and the stencil write
// mask to its starting value, so the next apply resends them.
void GlStateCache::forgetWriteMasks()
{
    m_raster.colorMask = 0xFF;
    m_raster.depthMask = -1;
    m_raster.stencilWrite = 0xFFFFFFFE;
}

// A zero argument matches nothing, so a texture or a buffer can be forgotten on its own; emptied
// units make a later bind of a reused name reach GL.
void GlStateCache::forgetObjects(unsigned texture, unsigned buffer)
{
    for (Unit& u : m_units)
        if (texture && u.name == texture)
            u = {};
    if (buffer && m_layoutBuffer == buffer)
        m_layoutBuffer = 0;
    if (buffer && m_indexBuffer == buffer)
        m_indexBuffer = 0;
}

// All raster fields go back to their starting values, so the next applyRaster compares against
// them and resends what differs.
void GlStateCache::forgetRaster() { m_raster = Raster{}; }

} // namespace platform
