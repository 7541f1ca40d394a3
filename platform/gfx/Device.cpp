#include "platform/gfx/Device.h"

#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/FfpKey.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GlContext.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/PixelConvert.h"
#include "platform/gfx/ShaderGenerator.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/os/DebugOutput.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

namespace {

constexpr uint32_t kRs = static_cast<uint32_t>(RenderStateType::Count);
constexpr uint32_t kTss = static_cast<uint32_t>(TextureStageStateType::Count);
constexpr GLenum kScratchUnit = GL_TEXTURE0 + 15;

uint32_t rsIndex(RenderStateType s) { return static_cast<uint32_t>(s); }
uint32_t tsIndex(TextureStageStateType s) { return static_cast<uint32_t>(s); }

float bitsToFloat(uint32_t v)
{
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
uint32_t floatToBits(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

void argbToFloat(uint32_t c, float* out)
{
    out[0] = ((c >> 16) & 255) / 255.0f;
    out[1] = ((c >> 8) & 255) / 255.0f;
    out[2] = (c & 255) / 255.0f;
    out[3] = (c >> 24) / 255.0f;
}

void setColor(float* out, const ColorValue& c)
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Points `slot` at `value`, taking a reference to the new object before dropping the old one's.
template <class T> void replaceRef(T*& slot, T* value)
{
    if (value)
        value->addRef();
    if (slot)
        slot->release();
    slot = value;
}

template <class T> void dropRef(T*& slot) { replaceRef(slot, static_cast<T*>(nullptr)); }

Matrix mul(const Matrix& a, const Matrix& b)
{
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

Matrix transpose(const Matrix& a)
{
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[j][i];
    return r;
}

// Cofactor of element (row, col): the signed determinant of the 3x3 matrix left without that row
// and column, expanded along its first column. The sign rides on the first factor of each term, so
// every entry comes out exactly as the fully written-out expansion gives it.
float cofactor(const float* m, int row, int col)
{
    int r[3], c[3];
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != row)
            r[n++] = i;
    for (int j = 0, n = 0; j < 4; ++j)
        if (j != col)
            c[n++] = j;
    const float s = ((row + col) & 1) ? -1.0f : 1.0f;
    auto at = [m](int i, int j) { return m[i * 4 + j]; };
    return s * at(r[0], c[0]) * at(r[1], c[1]) * at(r[2], c[2]) - s * at(r[0], c[0]) * at(r[1], c[2]) * at(r[2], c[1]) -
           s * at(r[1], c[0]) * at(r[0], c[1]) * at(r[2], c[2]) + s * at(r[1], c[0]) * at(r[0], c[2]) * at(r[2], c[1]) +
           s * at(r[2], c[0]) * at(r[0], c[1]) * at(r[1], c[2]) - s * at(r[2], c[0]) * at(r[0], c[2]) * at(r[1], c[1]);
}

Matrix inverse(const Matrix& mat)
{
    const float* m = &mat.m[0][0];
    // The adjugate: cofactors, transposed.
    float inv[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            inv[col * 4 + row] = cofactor(m, row, col);
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    Matrix r{};
    if (det == 0.0f)
        return Matrix::identity();
    det = 1.0f / det;
    for (int i = 0; i < 16; ++i)
        (&r.m[0][0])[i] = inv[i] * det;
    return r;
}

void transformPoint(const Matrix& m, const Vector3& v, float w, float* out)
{
    for (int j = 0; j < 3; ++j)
        out[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + w * m.m[3][j];
}

struct GlFormat {
    GLenum internal = 0, format = 0, type = 0;
    bool alphaOne = false; // format without alpha stored in one with
    bool blueOne = false;  // du/dv formats: luminance reads 1
    bool convert = false;  // needs a CPU conversion before upload
};

GlFormat glFormat(Format f)
{
    GlFormat g;
    switch (f) {
    case Format::R8G8B8:
        g = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
        break;
    case Format::A8R8G8B8:
        g = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
        break;
    case Format::X8R8G8B8:
        g = {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE};
        break;
    case Format::R5G6B5:
        g = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        break;
    case Format::X1R5G5B5:
        g = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        g.alphaOne = true;
        break;
    case Format::A1R5G5B5:
        g = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        break;
    case Format::V8U8:
        g = {GL_RG8_SNORM, GL_RG, GL_BYTE};
        g.blueOne = true;
        break;
    case Format::V16U16:
        g = {GL_RG16_SNORM, GL_RG, GL_SHORT};
        g.blueOne = true;
        break;
    case Format::L6V5U5:
    case Format::X8L8V8U8:
        g = {GL_RGBA16_SNORM, GL_RGBA, GL_SHORT};
        g.convert = true;
        break;
    case Format::D16:
        g = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT};
        break;
    case Format::D24S8:
    case Format::D15S1:
    case Format::D24X4S4:
        g = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
        break;
    case Format::D24X8:
        g = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
        break;
    case Format::D32:
        g = {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
        break;
    default:
        break;
    }
    return g;
}

GLenum glCompare(uint32_t c)
{
    static const GLenum t[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return c <= 8 ? t[c] : GL_ALWAYS;
}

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

uint32_t fullLevels(uint32_t w, uint32_t h)
{
    uint32_t n = 1;
    for (uint32_t s = std::max(w, h); s > 1; s >>= 1)
        ++n;
    return n;
}

// The only pixel-shader program we know, as decoded instructions.
struct PsInstr {
    uint32_t op;
    std::vector<uint32_t> params;
};

bool decodePs(const uint32_t* t, std::vector<PsInstr>& out)
{
    if (!t || t[0] != 0xFFFF0104u)
        return false;
    size_t i = 1;
    while (i < 256) {
        const uint32_t tok = t[i++];
        if (tok == 0x0000FFFFu)
            return true;
        PsInstr in{tok & 0xFFFFu, {}};
        int n = 0;
        switch (in.op) {
        case 0xFFFD: // phase
            n = 0;
            break;
        case 0x51: // def: register and four floats
            n = 5;
            break;
        case 0x01: // mov
        case 0x42: // texld
            n = 2;
            break;
        case 0x08: // dp3
            n = 3;
            break;
        default:
            return false;
        }
        for (int k = 0; k < n; ++k)
            in.params.push_back(t[i++]);
        out.push_back(in);
    }
    return false;
}

// Register token fields: type in bits 28..30, number in 0..10; masks in 16..19; swizzles in 16..23.
uint32_t regType(uint32_t p) { return (p >> 28) & 7u; }
uint32_t regNum(uint32_t p) { return p & 0x7FFu; }
uint32_t writeMask(uint32_t p) { return (p >> 16) & 0xFu; }
uint32_t swizzle(uint32_t p) { return (p >> 16) & 0xFFu; }
uint32_t srcMod(uint32_t p) { return (p >> 24) & 0xFu; }

bool isRampProgram(const uint32_t* tokens)
{
    std::vector<PsInstr> in;
    if (!decodePs(tokens, in) || in.size() != 7)
        return false;
    enum { Temp = 0, Const = 2, Tex = 3 };
    auto dst = [](uint32_t p, uint32_t type, uint32_t num, uint32_t mask) {
        return (p & 0x80000000u) && regType(p) == type && regNum(p) == num && writeMask(p) == mask && ((p >> 20) & 0xF) == 0;
    };
    auto src = [](uint32_t p, uint32_t type, uint32_t num, uint32_t swz) {
        return (p & 0x80000000u) && regType(p) == type && regNum(p) == num && swizzle(p) == swz && srcMod(p) == 0;
    };
    const uint32_t xyzw = 0xE4, xxxx = 0x00;
    if (in[0].op != 0x51 || !dst(in[0].params[0], Const, 1, 0xF) || bitsToFloat(in[0].params[1]) != 1.0f ||
        bitsToFloat(in[0].params[2]) != 1.0f || bitsToFloat(in[0].params[3]) != 1.0f ||
        bitsToFloat(in[0].params[4]) != 0.0f)
        return false;
    if (in[1].op != 0x42 || !dst(in[1].params[0], Temp, 0, 0xF) || !src(in[1].params[1], Tex, 0, xyzw))
        return false;
    if (in[2].op != 0x08 || !dst(in[2].params[0], Temp, 0, 0x1) || !src(in[2].params[1], Temp, 0, xyzw) ||
        !src(in[2].params[2], Const, 1, xyzw))
        return false;
    if (in[3].op != 0x01 || !dst(in[3].params[0], Temp, 0, 0x2) || !src(in[3].params[1], Const, 0, xxxx))
        return false;
    if (in[4].op != 0xFFFD)
        return false;
    if (in[5].op != 0x42 || !dst(in[5].params[0], Temp, 1, 0xF) || !src(in[5].params[1], Temp, 0, xyzw))
        return false;
    if (in[6].op != 0x01 || !dst(in[6].params[0], Temp, 0, 0xF) || !src(in[6].params[1], Temp, 1, xyzw))
        return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct Device::State {
    Gfx* gfx = nullptr;
    GlContext* ctx = nullptr;
    SDL_Window* window = nullptr;
    PresentParameters pp{};
    uint32_t behaviorFlags = 0;

    Surface* backColor = nullptr;
    Surface* backDepth = nullptr;
    Surface* color = nullptr; // bound target (references held)
    Surface* depth = nullptr;
    std::map<std::pair<Surface*, Surface*>, GLuint> fbos;
    GLuint boundFbo = 0;
    GLuint scratchFbo = 0;

    uint32_t rs[kRs] = {};
    uint32_t tss[8][kTss] = {};
    Matrix world0 = Matrix::identity();
    Matrix view = Matrix::identity();
    Matrix projection = Matrix::identity();
    Matrix textureMatrix[8];
    Viewport viewport{};
    float clipPlanes[6][4] = {};
    std::vector<Light> lights;
    std::vector<bool> lightOn;
    std::vector<bool> lightSet;
    Material material{};
    BaseTexture* textures[8] = {};

    VertexBuffer* stream = nullptr;
    uint32_t stride = 0;
    uint32_t fvf = 0;
    IndexBuffer* indices = nullptr;
    uint32_t baseVertex = 0;

    std::vector<bool> pixelShaders; // handle - 1 -> alive
    uint32_t pixelShader = 0;
    float psConst[8][4] = {};

    enum class Coop { Ok, Lost, NotReset } coop = Coop::Ok;
    uint32_t lostQueries = 0;
    uint32_t failResets = 0;

    DeviceCallHook hook;
    bool halfPixel = true;
    bool clipControl = true;
    DeviceStats stats;
    std::unordered_set<Resource*> live;

    // GL objects and what GL was last given.
    GLuint vao = 0;
    GLuint ubo = 0;
    GLuint samplers[8] = {};
    std::unordered_map<FfpKey, GLuint, FfpKeyHash> programs;
    FfpKey key;
    GLuint program = 0;
    bool keyDirty = true;
    bool uniformsDirty = true;
    bool rasterDirty = true;
    bool samplerDirty[8] = {true, true, true, true, true, true, true, true};
    bool layoutDirty = true;
    GLuint layoutBuffer = 0;
    GLuint boundIndexBuffer = 0;
    struct Unit {
        GLenum target = 0;
        GLuint name = 0;
    } units[8];
    // What each sampler object was last given (-1: never).
    struct Sampler {
        GLint wrapS = -1, wrapT = -1, wrapR = -1, mag = -1, min = -1, compare = -1;
        float border[4] = {-1, -1, -1, -1};
        float lodBias = -1e30f;
    } samplerState[8];
    struct Raster {
        int depthTest = -1, depthMask = -1, blend = -1, cull = -1, stencil = -1, multisample = -1, offset = -1;
        GLenum depthFunc = 0, blendSrc = 0, blendDst = 0, blendEq = 0, cullFace = 0, polygonMode = 0;
        GLenum stencilFunc = 0, sFail = 0, sZFail = 0, sPass = 0;
        uint32_t stencilRef = 0xFFFFFFFF, stencilMask = 0, stencilWrite = 0xFFFFFFFE;
        uint32_t colorMask = 0xFF;
        uint32_t clipMask = 0xFF;
        float zbias = 1e30f;
    } raster;

    // The matrix a transform type names; null for types not kept here.
    Matrix* transform(uint32_t t)
    {
        if (t == TransformView)
            return &view;
        if (t == TransformProjection)
            return &projection;
        if (t >= TransformTexture0 && t < TransformTexture0 + 8)
            return &textureMatrix[t - TransformTexture0];
        if (t == transformWorld(0))
            return &world0;
        return nullptr;
    }

    // Clears the bound framebuffer with every write mask open; the next draw sets its own masks again.
    void clearBound(GLbitfield bits, const float* rgba, double z, GLint stencil)
    {
        glColorMask(1, 1, 1, 1);
        glDepthMask(1);
        glStencilMask(0xFF);
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        glClearDepth(z);
        glClearStencil(stencil);
        glClear(bits);
        raster.colorMask = 0xFF;
        raster.depthMask = -1;
        raster.stencilWrite = 0xFFFFFFFE;
        rasterDirty = true;
    }

    // (Re)allocates a renderbuffer surface's storage from its format, size and sample count.
    static void allocateRenderbuffer(const Surface* s)
    {
        glBindRenderbuffer(GL_RENDERBUFFER, s->m_renderbuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(s->m_samples),
                                         glFormat(s->m_format).internal, static_cast<GLsizei>(s->m_width),
                                         static_cast<GLsizei>(s->m_height));
    }

    // Fills a new texture in: `faces` images (1, or the 6 of a cube) of `levels` levels each (0 or
    // too many: the full chain), GL storage unless it lives in system memory, and a surface for every
    // image level.
    static void buildTexture(Device* device, BaseTexture* t, uint32_t faces, uint32_t width, uint32_t height,
                             uint32_t levels, uint32_t usage, Format format, Pool pool);
};

namespace {
const float kClearBlack[4] = {0, 0, 0, 0};
} // namespace

// ---------------------------------------------------------------------------------------------

Device::Device() : m(new State()) {}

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
    for (auto& p : m->programs)
        if (p.second)
            glDeleteProgram(p.second);
    glDeleteFramebuffers(1, &m->scratchFbo);
    glDeleteSamplers(8, m->samplers);
    glDeleteBuffers(1, &m->ubo);
    glDeleteVertexArrays(1, &m->vao);
    m->ctx->makeCurrent(nullptr); // the device window may go away next
    m->gfx->release();
}

uint32_t Device::addRef() { return ++m_refs; }

uint32_t Device::release()
{
    const uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

Gfx* Device::getGfx() const { return m->gfx; }
const DeviceStats& Device::stats() const { return m->stats; }
void Device::finish() { glFinish(); }
bool Device::isHeadless() const { return m->window == nullptr; }
void Device::setCallHook(DeviceCallHook hook) { m->hook = std::move(hook); }
void Device::simulateDeviceLoss(uint32_t lostQueries)
{
    m->coop = State::Coop::Lost;
    m->lostQueries = lostQueries;
}
void Device::failNextResets(uint32_t count) { m->failResets = count; }
void Device::setHalfPixelOffset(bool on)
{
    m->halfPixel = on;
    m->uniformsDirty = true;
}

#define HOOK(call, a, b, v)                                                                                            \
    do {                                                                                                               \
        if (m->hook)                                                                                                   \
            m->hook(DeviceCall::call, (a), (b), (v));                                                                  \
    } while (0)

HResult Device::getDeviceCaps(Caps* caps) const
{
    if (!caps)
        return HResult::InvalidCall;
    *caps = m->gfx->profile().caps;
    return HResult::Ok;
}

// ---- creation and the back buffer ----------------------------------------------------------------

namespace {
void resetStates(uint32_t* rs, uint32_t (*tss)[kTss], bool autoDepth, bool multisampled)
{
    auto set = [&](RenderStateType s, uint32_t v) { rs[rsIndex(s)] = v; };
    std::fill(rs, rs + kRs, 0u);
    set(RenderStateType::ZEnable, autoDepth ? 1 : 0);
    set(RenderStateType::ZWriteEnable, 1);
    set(RenderStateType::ZFunc, CmpLessEqual);
    set(RenderStateType::CullMode, CullCcw);
    set(RenderStateType::Lighting, 1);
    set(RenderStateType::ShadeMode, ShadeGouraud);
    set(RenderStateType::FillMode, FillSolid);
    set(RenderStateType::SrcBlend, BlendOne);
    set(RenderStateType::DestBlend, BlendZero);
    set(RenderStateType::BlendOp, BlendOpAdd);
    set(RenderStateType::PointSize, floatToBits(1.0f));
    set(RenderStateType::PointSizeMax, floatToBits(64.0f));
    set(RenderStateType::PointScaleA, floatToBits(1.0f));
    set(RenderStateType::TextureFactor, 0xFFFFFFFFu);
    set(RenderStateType::LocalViewer, 1);
    set(RenderStateType::StencilFail, StencilOpKeep);
    set(RenderStateType::StencilZFail, StencilOpKeep);
    set(RenderStateType::StencilPass, StencilOpKeep);
    set(RenderStateType::StencilFunc, CmpAlways);
    set(RenderStateType::StencilMask, 0xFFFFFFFFu);
    set(RenderStateType::StencilWriteMask, 0xFFFFFFFFu);
    set(RenderStateType::FogEnd, floatToBits(1.0f));
    set(RenderStateType::FogDensity, floatToBits(1.0f));
    set(RenderStateType::AlphaFunc, CmpAlways);
    set(RenderStateType::ColorWriteEnable, 15);
    set(RenderStateType::MultiSampleAntiAlias, multisampled ? 1 : 0);
    for (uint32_t s = 0; s < 8; ++s) {
        uint32_t* t = tss[s];
        std::fill(t, t + kTss, 0u);
        auto st = [&](TextureStageStateType k, uint32_t v) { t[tsIndex(k)] = v; };
        st(TextureStageStateType::AddressU, AddressWrap);
        st(TextureStageStateType::AddressV, AddressWrap);
        st(TextureStageStateType::AddressW, AddressWrap);
        st(TextureStageStateType::MagFilter, FilterPoint);
        st(TextureStageStateType::MinFilter, FilterPoint);
        st(TextureStageStateType::MipFilter, FilterNone);
        st(TextureStageStateType::TexCoordIndex, s);
        st(TextureStageStateType::ColorOp, s == 0 ? TopModulate : TopDisable);
        st(TextureStageStateType::AlphaOp, s == 0 ? TopSelectArg1 : TopDisable);
        st(TextureStageStateType::ColorArg1, TaTexture);
        st(TextureStageStateType::ColorArg2, TaCurrent);
        st(TextureStageStateType::AlphaArg1, TaTexture);
        st(TextureStageStateType::AlphaArg2, TaCurrent);
    }
}
} // namespace

HResult Device::init(Gfx* gfx, void* window, uint32_t flags, const PresentParameters& pp)
{
    m->gfx = gfx;
    gfx->addRef();
    m->ctx = &gfx->context();
    m->window = static_cast<SDL_Window*>(window);
    m->behaviorFlags = flags;
    if (!m->ctx->makeCurrent(m->window))
        return HResult::NotAvailable;
    glGenVertexArrays(1, &m->vao);
    glBindVertexArray(m->vao);
    glGenBuffers(1, &m->ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, m->ubo);
    glGenSamplers(8, m->samplers);
    for (GLuint i = 0; i < 8; ++i)
        glBindSampler(i, m->samplers[i]);
    glGenFramebuffers(1, &m->scratchFbo);
    glDisable(GL_DITHER);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The context outlives devices, so set the depth convention either way.
    m->clipControl = gfx->profile().clipControl && m->ctx->hasClipControl();
    if (m->ctx->hasClipControl())
        glClipControl(GL_LOWER_LEFT, m->clipControl ? GL_ZERO_TO_ONE : GL_NEGATIVE_ONE_TO_ONE);
    for (Matrix& t : m->textureMatrix)
        t = Matrix::identity();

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
    if (c->m_samples) {
        if (!c->m_resolveRb) {
            glGenRenderbuffers(1, &c->m_resolveRb);
            glGenFramebuffers(1, &c->m_resolveFbo);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, c->m_resolveRb);
        glRenderbufferStorage(GL_RENDERBUFFER, glFormat(c->m_format).internal, static_cast<GLsizei>(c->m_width),
                              static_cast<GLsizei>(c->m_height));
        glBindFramebuffer(GL_FRAMEBUFFER, c->m_resolveFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c->m_resolveRb);
    }
    Surface* d = m->backDepth;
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
    resetStates(m->rs, m->tss, depth, p.multiSampleType != 0);
    m->world0 = m->view = m->projection = Matrix::identity();
    for (Matrix& t : m->textureMatrix)
        t = Matrix::identity();
    std::memset(m->clipPlanes, 0, sizeof m->clipPlanes);
    m->lights.clear();
    m->lightOn.clear();
    m->lightSet.clear();
    m->material = Material{};
    for (BaseTexture*& t : m->textures)
        dropRef(t);
    dropRef(m->stream);
    dropRef(m->indices);
    m->fvf = 0;
    m->pixelShader = 0;
    m->keyDirty = m->uniformsDirty = m->rasterDirty = m->layoutDirty = true;
    for (bool& b : m->samplerDirty)
        b = true;
    m->raster = State::Raster{};
    m->coop = State::Coop::Ok;
    HResult r = setRenderTarget(c, depth ? d : nullptr);
    if (failed(r))
        return r;
    // Nothing in the new buffers yet.
    glBindFramebuffer(GL_FRAMEBUFFER, m->boundFbo);
    glDisable(GL_SCISSOR_TEST);
    m->clearBound(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, kClearBlack, 1.0, 0);
    return HResult::Ok;
}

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
    if (!color)
        color = m->color;
    if (!color || !color->hasGlColor())
        return HResult::InvalidCall;
    if (depth && !isDepthFormat(depth->m_format))
        return HResult::InvalidCall;
    auto key = std::make_pair(color, depth);
    GLuint fbo = 0;
    auto it = m->fbos.find(key);
    if (it != m->fbos.end()) {
        fbo = it->second;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    } else {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        color->attachTo(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
        if (depth)
            depth->attachTo(GL_FRAMEBUFFER, hasStencil(depth->m_format) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glDeleteFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, m->boundFbo);
            return HResult::InvalidCall;
        }
        m->fbos[key] = fbo;
    }
    m->boundFbo = fbo;
    color->addRef();
    if (depth)
        depth->addRef();
    if (m->color)
        m->color->release();
    if (m->depth)
        m->depth->release();
    m->color = color;
    m->depth = depth;
    m->rasterDirty = true;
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

HResult Device::getBackBuffer(uint32_t index, Surface** surface)
{
    if (!surface || index != 0)
        return HResult::InvalidCall;
    m->backColor->addRef();
    *surface = m->backColor;
    return HResult::Ok;
}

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
    m->viewport = *vp;
    glViewport(static_cast<GLint>(vp->x), static_cast<GLint>(vp->y), static_cast<GLsizei>(vp->width),
               static_cast<GLsizei>(vp->height));
    glDepthRange(vp->minZ, vp->maxZ);
    m->uniformsDirty = true;
    return HResult::Ok;
}

HResult Device::getViewport(Viewport* vp) const
{
    if (!vp)
        return HResult::InvalidCall;
    *vp = m->viewport;
    return HResult::Ok;
}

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
    glBindFramebuffer(GL_FRAMEBUFFER, m->boundFbo);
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
        c[0] = static_cast<float>(((argb >> 16) & 255) >> 3) / 31.0f;
        c[1] = six ? static_cast<float>(((argb >> 8) & 255) >> 2) / 63.0f : static_cast<float>(((argb >> 8) & 255) >> 3) / 31.0f;
        c[2] = static_cast<float>((argb & 255) >> 3) / 31.0f;
        c[3] = (argb >> 31) ? 1.0f : 0.0f;
    }
    m->clearBound(bits, c, z, static_cast<GLint>(stencil & 0xFF));
    glDisable(GL_SCISSOR_TEST);
    return HResult::Ok;
}

void Device::resolve(Surface* s)
{
    if (!s->m_samples || !s->m_resolveFbo)
        return;
    GLuint src = 0;
    glGenFramebuffers(1, &src);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->m_renderbuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s->m_resolveFbo);
    const GLint w = static_cast<GLint>(s->m_width), h = static_cast<GLint>(s->m_height);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glDeleteFramebuffers(1, &src);
    glBindFramebuffer(GL_FRAMEBUFFER, m->boundFbo);
}

bool Device::readSurface(Surface* s, uint32_t* argb)
{
    const size_t n = static_cast<size_t>(s->m_width) * s->m_height;
    if (!s->hasGlColor()) {
        return PixelConvert::unpack(s->m_format, s->m_staging.data(), argb, n);
    }
    resolve(s);
    s->bindForRead(m->scratchFbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, static_cast<GLsizei>(s->m_width), static_cast<GLsizei>(s->m_height), GL_BGRA,
                 GL_UNSIGNED_BYTE, argb);
    glBindFramebuffer(GL_FRAMEBUFFER, m->boundFbo);
    if (s->m_format == Format::X8R8G8B8 || s->m_format == Format::X1R5G5B5)
        for (size_t i = 0; i < n; ++i)
            argb[i] |= 0xFF000000u;
    return true;
}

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
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
        dst->attachTo(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
        const GLint w = static_cast<GLint>(src->m_width), h = static_cast<GLint>(src->m_height);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glDeleteFramebuffers(1, &drawFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m->boundFbo);
        return HResult::Ok;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(src->m_width) * src->m_height);
    if (!readSurface(src, pixels.data()))
        return HResult::InvalidCall;
    if (dst->m_staging.empty() || !PixelConvert::pack(dst->m_format, pixels.data(), dst->m_staging.data(), pixels.size()))
        return HResult::InvalidCall;
    if (dst->m_pool == Pool::Managed)
        uploadLevel(dst);
    return HResult::Ok;
}

HResult Device::present()
{
    m->ctx->ensureCurrent(m->window);
    HOOK(Present, 0, 0, 0);
    if (m->coop != State::Coop::Ok)
        return HResult::DeviceLost;
    Surface* c = m->backColor;
    resolve(c);
    if (m->window) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m->window, &w, &h);
        c->bindForRead(m->scratchFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const GLint bw = static_cast<GLint>(c->m_width), bh = static_cast<GLint>(c->m_height);
        // Row 0 of the back buffer is the top of the picture: flip on the way to the window.
        glBlitFramebuffer(0, 0, bw, bh, 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                          (bw == w && bh == h) ? GL_NEAREST : GL_LINEAR);
        m->ctx->swap(m->window);
        glBindFramebuffer(GL_FRAMEBUFFER, m->boundFbo);
    }
    return HResult::Ok;
}

// ---- state setters -----------------------------------------------------------------------------

HResult Device::setRenderState(RenderStateType state, uint32_t value)
{
    const uint32_t i = rsIndex(state);
    HOOK(SetRenderState, i, 0, value);
    if (i >= kRs)
        return HResult::InvalidCall;
    if (m->rs[i] == value)
        return HResult::Ok;
    m->rs[i] = value;
    switch (state) {
    case RenderStateType::Lighting:
    case RenderStateType::FogEnable:
    case RenderStateType::FogVertexMode:
    case RenderStateType::FogTableMode:
    case RenderStateType::RangeFogEnable:
    case RenderStateType::SpecularEnable:
    case RenderStateType::ShadeMode:
    case RenderStateType::AlphaTestEnable:
    case RenderStateType::AlphaFunc:
        m->keyDirty = true;
        break;
    case RenderStateType::ClipPlaneEnable:
        m->keyDirty = true;
        m->rasterDirty = true;
        break;
    case RenderStateType::Ambient:
    case RenderStateType::FogColor:
    case RenderStateType::FogStart:
    case RenderStateType::FogEnd:
    case RenderStateType::FogDensity:
    case RenderStateType::TextureFactor:
    case RenderStateType::AlphaRef:
        m->uniformsDirty = true;
        break;
    default:
        m->rasterDirty = true;
    }
    return HResult::Ok;
}

HResult Device::getRenderState(RenderStateType state, uint32_t* value) const
{
    const uint32_t i = rsIndex(state);
    if (i >= kRs || !value)
        return HResult::InvalidCall;
    *value = m->rs[i];
    return HResult::Ok;
}

HResult Device::setTextureStageState(uint32_t stage, TextureStageStateType state, uint32_t value)
{
    const uint32_t i = tsIndex(state);
    HOOK(SetTextureStageState, stage, i, value);
    if (stage >= 8 || i >= kTss)
        return HResult::InvalidCall;
    if (m->tss[stage][i] == value)
        return HResult::Ok;
    m->tss[stage][i] = value;
    switch (state) {
    case TextureStageStateType::AddressU:
    case TextureStageStateType::AddressV:
    case TextureStageStateType::AddressW:
    case TextureStageStateType::BorderColor:
    case TextureStageStateType::MagFilter:
    case TextureStageStateType::MinFilter:
    case TextureStageStateType::MipFilter:
    case TextureStageStateType::MipMapLodBias:
        m->samplerDirty[stage] = true;
        break;
    case TextureStageStateType::BumpEnvMat00:
    case TextureStageStateType::BumpEnvMat01:
    case TextureStageStateType::BumpEnvMat10:
    case TextureStageStateType::BumpEnvMat11:
    case TextureStageStateType::BumpEnvLScale:
    case TextureStageStateType::BumpEnvLOffset:
        m->uniformsDirty = true;
        break;
    default:
        m->keyDirty = true;
    }
    return HResult::Ok;
}

HResult Device::getTextureStageState(uint32_t stage, TextureStageStateType state, uint32_t* value) const
{
    const uint32_t i = tsIndex(state);
    if (stage >= 8 || i >= kTss || !value)
        return HResult::InvalidCall;
    *value = m->tss[stage][i];
    return HResult::Ok;
}

HResult Device::setTransform(uint32_t t, const Matrix* matrix)
{
    HOOK(SetTransform, t, 0, 0);
    if (!matrix)
        return HResult::InvalidCall;
    Matrix* slot = m->transform(t);
    // Other world matrices are accepted and have no effect: vertex blending is not used.
    if (!slot)
        return t > transformWorld(0) && t <= transformWorld(255) ? HResult::Ok : HResult::InvalidCall;
    *slot = *matrix;
    m->uniformsDirty = true;
    return HResult::Ok;
}

HResult Device::getTransform(uint32_t t, Matrix* matrix) const
{
    const Matrix* slot = m->transform(t);
    if (!matrix || !slot)
        return HResult::InvalidCall;
    *matrix = *slot;
    return HResult::Ok;
}

HResult Device::setClipPlane(uint32_t index, const float* plane)
{
    HOOK(SetClipPlane, index, 0, 0);
    if (index >= 6 || !plane)
        return HResult::InvalidCall;
    std::memcpy(m->clipPlanes[index], plane, sizeof(float) * 4);
    m->uniformsDirty = true;
    return HResult::Ok;
}

HResult Device::getClipPlane(uint32_t index, float* plane) const
{
    if (index >= 6 || !plane)
        return HResult::InvalidCall;
    std::memcpy(plane, m->clipPlanes[index], sizeof(float) * 4);
    return HResult::Ok;
}

HResult Device::setLight(uint32_t index, const Light* light)
{
    HOOK(SetLight, index, 0, 0);
    if (!light || index > 0xFFFF)
        return HResult::InvalidCall;
    if (index >= m->lights.size()) {
        m->lights.resize(index + 1);
        m->lightOn.resize(index + 1, false);
        m->lightSet.resize(index + 1, false);
    }
    m->lights[index] = *light;
    m->lightSet[index] = true;
    m->keyDirty = m->uniformsDirty = true;
    return HResult::Ok;
}

HResult Device::getLight(uint32_t index, Light* light) const
{
    if (!light || index >= m->lights.size() || !m->lightSet[index])
        return HResult::InvalidCall;
    *light = m->lights[index];
    return HResult::Ok;
}

HResult Device::lightEnable(uint32_t index, bool enable)
{
    HOOK(LightEnable, index, 0, enable ? 1 : 0);
    if (index > 0xFFFF)
        return HResult::InvalidCall;
    if (index >= m->lights.size()) {
        // Enabling a light never set gives the default white directional light.
        Light def{};
        def.type = LightType::Directional;
        def.diffuse = {1, 1, 1, 0};
        def.direction = {0, 0, 1};
        def.range = 1e19f;
        m->lights.resize(index + 1, def);
        m->lightOn.resize(index + 1, false);
        m->lightSet.resize(index + 1, false);
    }
    if (!m->lightSet[index]) {
        Light& def = m->lights[index];
        def = Light{};
        def.type = LightType::Directional;
        def.diffuse = {1, 1, 1, 0};
        def.direction = {0, 0, 1};
        def.range = 1e19f;
        m->lightSet[index] = true;
    }
    m->lightOn[index] = enable;
    m->keyDirty = m->uniformsDirty = true;
    return HResult::Ok;
}

HResult Device::getLightEnable(uint32_t index, bool* enable) const
{
    if (!enable || index >= m->lights.size())
        return HResult::InvalidCall;
    *enable = m->lightOn[index];
    return HResult::Ok;
}

HResult Device::setMaterial(const Material* material)
{
    HOOK(SetMaterial, 0, 0, 0);
    if (!material)
        return HResult::InvalidCall;
    m->material = *material;
    m->uniformsDirty = true;
    return HResult::Ok;
}

HResult Device::getMaterial(Material* material) const
{
    if (!material)
        return HResult::InvalidCall;
    *material = m->material;
    return HResult::Ok;
}

HResult Device::setTexture(uint32_t stage, BaseTexture* texture)
{
    HOOK(SetTexture, stage, 0, 0);
    if (stage >= 8)
        return HResult::InvalidCall;
    if (m->textures[stage] == texture)
        return HResult::Ok;
    replaceRef(m->textures[stage], texture);
    m->keyDirty = m->uniformsDirty = true;
    m->samplerDirty[stage] = true;
    return HResult::Ok;
}

HResult Device::getTexture(uint32_t stage, BaseTexture** texture) const
{
    if (stage >= 8 || !texture)
        return HResult::InvalidCall;
    *texture = m->textures[stage];
    if (*texture)
        (*texture)->addRef();
    return HResult::Ok;
}

// ---- resources ---------------------------------------------------------------------------------

namespace {
void applySwizzle(GLenum target, const GlFormat& g)
{
    if (g.alphaOne)
        glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    if (g.blueOne) {
        glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
}
} // namespace

void Device::State::buildTexture(Device* device, BaseTexture* t, uint32_t faces, uint32_t width, uint32_t height,
                                 uint32_t levels, uint32_t usage, Format format, Pool pool)
{
    const bool cube = faces == 6;
    const uint32_t most = fullLevels(width, height);
    levels = levels == 0 ? most : std::min(levels, most);
    t->m_levels = levels;
    t->m_format = format;
    t->m_pool = pool;
    t->m_usage = usage;
    if (pool != Pool::SystemMem) {
        const GlFormat g = glFormat(format);
        const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        glGenTextures(1, &t->m_gl);
        glActiveTexture(kScratchUnit);
        glBindTexture(target, t->m_gl);
        for (uint32_t f = 0; f < faces; ++f)
            for (uint32_t l = 0; l < levels; ++l)
                glTexImage2D(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + f : GL_TEXTURE_2D, static_cast<GLint>(l),
                             static_cast<GLint>(g.internal), static_cast<GLsizei>(std::max(1u, width >> l)),
                             static_cast<GLsizei>(std::max(1u, height >> l)), 0, g.format, g.type, nullptr);
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
        applySwizzle(target, g);
    }
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t l = 0; l < levels; ++l) {
            Surface* s = new Surface(device, t);
            s->m_kind = cube ? Surface::Kind::CubeFace : Surface::Kind::TextureLevel;
            s->m_format = format;
            s->m_pool = pool;
            s->m_usage = usage;
            s->m_width = std::max(1u, width >> l);
            s->m_height = std::max(1u, height >> l);
            s->m_level = l;
            s->m_face = f;
            if (pool != Pool::Default)
                s->m_staging.assign(static_cast<size_t>(s->m_width) * s->m_height * bytesPerPixel(format), 0);
            t->m_surfaces.push_back(s);
        }
}

HResult Device::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                              Pool pool, Texture** out)
{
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
        glBindFramebuffer(GL_FRAMEBUFFER, m->scratchFbo);
        const GLenum a = (usage & UsageRenderTarget) ? GL_COLOR_ATTACHMENT0
                         : hasStencil(format)       ? GL_DEPTH_STENCIL_ATTACHMENT
                                                    : GL_DEPTH_ATTACHMENT;
        glFramebufferTexture2D(GL_FRAMEBUFFER, a, GL_TEXTURE_2D, t->m_gl, 0);
        if (!(usage & UsageRenderTarget)) {
            glDrawBuffer(GL_NONE);
            glReadBuffer(GL_NONE);
        }
        glDisable(GL_SCISSOR_TEST);
        m->clearBound((usage & UsageRenderTarget) ? GL_COLOR_BUFFER_BIT : (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT),
                      kClearBlack, 1.0, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, a, GL_TEXTURE_2D, 0, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_FRAMEBUFFER, m->boundFbo);
    }
    m->live.insert(t);
    *out = t;
    return HResult::Ok;
}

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
    State::allocateRenderbuffer(s);
    m->live.insert(s);
    *out = s;
    return HResult::Ok;
}

void Device::uploadLevel(Surface* s)
{
    m->ctx->ensureCurrent(m->window);
    BaseTexture* t = s->m_container;
    if (!t || !t->glName() || s->m_staging.empty())
        return;
    const GlFormat g = glFormat(s->m_format);
    const GLenum target = t->kind() == BaseTexture::Kind::Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const GLenum image = s->glImage();
    glActiveTexture(kScratchUnit);
    glBindTexture(target, t->glName());
    const size_t n = static_cast<size_t>(s->m_width) * s->m_height;
    const void* data = s->m_staging.data();
    std::vector<int16_t> wide;
    if (g.convert) {
        // Luminance du/dv formats: signed du, dv and unsigned luminance into 16-bit snorm.
        wide.resize(n * 4);
        const uint8_t* p = s->m_staging.data();
        for (size_t i = 0; i < n; ++i) {
            float u, v, l;
            if (s->m_format == Format::L6V5U5) {
                const uint32_t x = static_cast<uint32_t>(p[i * 2] | (p[i * 2 + 1] << 8));
                int su = static_cast<int>(x & 31);
                int sv = static_cast<int>((x >> 5) & 31);
                if (su >= 16)
                    su -= 32;
                if (sv >= 16)
                    sv -= 32;
                u = su / 15.0f;
                v = sv / 15.0f;
                l = ((x >> 10) & 63) / 63.0f;
            } else {
                u = static_cast<int8_t>(p[i * 4]) / 127.0f;
                v = static_cast<int8_t>(p[i * 4 + 1]) / 127.0f;
                l = p[i * 4 + 2] / 255.0f;
            }
            wide[i * 4] = static_cast<int16_t>(std::lround(std::max(-1.0f, u) * 32767.0f));
            wide[i * 4 + 1] = static_cast<int16_t>(std::lround(std::max(-1.0f, v) * 32767.0f));
            wide[i * 4 + 2] = static_cast<int16_t>(std::lround(l * 32767.0f));
            wide[i * 4 + 3] = 32767;
        }
        data = wide.data();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(image, static_cast<GLint>(s->m_level), 0, 0, static_cast<GLsizei>(s->m_width),
                    static_cast<GLsizei>(s->m_height), g.format, g.type, data);
}

HResult Device::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvfCode, Pool pool, VertexBuffer** out)
{
    m->ctx->ensureCurrent(m->window);
    if (!out || length == 0)
        return HResult::InvalidCall;
    VertexBuffer* b = new VertexBuffer(this);
    b->m_desc = {length, usage, fvfCode, pool};
    b->m_data.assign(length, 0);
    glGenBuffers(1, &b->m_gl);
    m->live.insert(b);
    *out = b;
    return HResult::Ok;
}

HResult Device::createIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** out)
{
    m->ctx->ensureCurrent(m->window);
    if (!out || length == 0 || format != Format::Index16)
        return HResult::InvalidCall;
    IndexBuffer* b = new IndexBuffer(this);
    b->m_data.assign(length, 0);
    b->m_pool = pool;
    b->m_usage = usage;
    glGenBuffers(1, &b->m_gl);
    m->live.insert(b);
    *out = b;
    return HResult::Ok;
}

HResult Device::setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride)
{
    HOOK(SetStreamSource, stream, stride, 0);
    if (stream != 0)
        return HResult::InvalidCall;
    replaceRef(m->stream, buffer);
    m->stride = stride;
    m->layoutDirty = true;
    return HResult::Ok;
}

HResult Device::setVertexShader(uint32_t fvfCode)
{
    HOOK(SetVertexShader, 0, 0, fvfCode);
    if (m->fvf != fvfCode) {
        m->fvf = fvfCode;
        m->layoutDirty = m->keyDirty = true;
    }
    return HResult::Ok;
}

HResult Device::setIndices(IndexBuffer* buffer, uint32_t baseVertex)
{
    HOOK(SetIndices, baseVertex, 0, 0);
    replaceRef(m->indices, buffer);
    m->baseVertex = baseVertex;
    return HResult::Ok;
}

// ---- pixel shaders -----------------------------------------------------------------------------

HResult Device::createPixelShader(const uint32_t* tokens, uint32_t* handle)
{
    if (!tokens || !handle || !isRampProgram(tokens))
        return HResult::InvalidCall;
    m->pixelShaders.push_back(true);
    *handle = static_cast<uint32_t>(m->pixelShaders.size());
    return HResult::Ok;
}

HResult Device::setPixelShader(uint32_t handle)
{
    HOOK(SetPixelShader, handle, 0, 0);
    if (handle != 0 && (handle > m->pixelShaders.size() || !m->pixelShaders[handle - 1]))
        return HResult::InvalidCall;
    if (m->pixelShader != handle) {
        m->pixelShader = handle;
        m->keyDirty = true;
    }
    return HResult::Ok;
}

HResult Device::setPixelShaderConstant(uint32_t reg, const void* data, uint32_t count)
{
    HOOK(SetPixelShaderConstant, reg, count, 0);
    if (!data || reg + count > 8)
        return HResult::InvalidCall;
    std::memcpy(m->psConst[reg], data, sizeof(float) * 4 * count);
    m->uniformsDirty = true;
    return HResult::Ok;
}

HResult Device::deletePixelShader(uint32_t handle)
{
    if (handle == 0 || handle > m->pixelShaders.size() || !m->pixelShaders[handle - 1])
        return HResult::InvalidCall;
    m->pixelShaders[handle - 1] = false;
    if (m->pixelShader == handle)
        setPixelShader(0);
    return HResult::Ok;
}

// ---- drawing -----------------------------------------------------------------------------------

namespace {

bool stageReadsTexture(const uint32_t* t)
{
    const uint32_t op = t[tsIndex(TextureStageStateType::ColorOp)];
    const uint32_t aop = t[tsIndex(TextureStageStateType::AlphaOp)];
    if (op == TopBumpEnvMap || op == TopBumpEnvMapLuminance || op == TopBlendTextureAlpha ||
        op == TopBlendTextureAlphaPm || aop == TopBlendTextureAlpha || aop == TopBlendTextureAlphaPm)
        return true;
    auto uses = [&](TextureStageStateType a, uint32_t o) {
        return t[tsIndex(a)] == TaTexture && o != TopDisable && o != TopBumpEnvMap && o != TopBumpEnvMapLuminance;
    };
    const bool c1 = op != TopSelectArg2 && uses(TextureStageStateType::ColorArg1, op);
    const bool c2 = op != TopSelectArg1 && uses(TextureStageStateType::ColorArg2, op);
    const bool a1 = aop != TopSelectArg2 && uses(TextureStageStateType::AlphaArg1, aop);
    const bool a2 = aop != TopSelectArg1 && uses(TextureStageStateType::AlphaArg2, aop);
    return c1 || c2 || a1 || a2;
}

uint32_t textureKind(BaseTexture* t)
{
    if (!t || !t->glName())
        return FfpKey::TexNone;
    if (t->kind() == BaseTexture::Kind::Cube)
        return FfpKey::TexCube;
    return isDepthFormat(t->format()) ? FfpKey::TexDepth : FfpKey::Tex2D;
}

GLuint compile(GLenum type, const std::string& src)
{
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        outputDebugString("gfx: shader compile failed\n");
        outputDebugString(log);
        outputDebugString("\n");
        outputDebugString(src.c_str());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

static GLuint buildProgram(const FfpKey& key)
{
    const GLuint vs = compile(GL_VERTEX_SHADER, ShaderGenerator::vertexShader(key));
    const GLuint fs = compile(GL_FRAGMENT_SHADER, ShaderGenerator::fragmentShader(key));
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        if (fs)
            glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        outputDebugString("gfx: program link failed\n");
        outputDebugString(log);
        glDeleteProgram(p);
        return 0;
    }
    const GLuint block = glGetUniformBlockIndex(p, "Ffp");
    if (block != GL_INVALID_INDEX)
        glUniformBlockBinding(p, block, 0);
    glUseProgram(p);
    for (int i = 0; i < 8; ++i) {
        char name[8] = {'u', 'S', static_cast<char>('0' + i), 0};
        const GLint loc = glGetUniformLocation(p, name);
        if (loc >= 0)
            glUniform1i(loc, i);
    }
    return p;
}

// Applies whatever changed since the last draw; false when there is nothing to draw with.
bool Device::prepareDraw()
{
    m->ctx->ensureCurrent(m->window);
    // Buffers.
    VertexBuffer* vb = m->stream;
    if (!vb)
        return false;
    if (vb->m_dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, vb->m_gl);
        vb->upload((vb->m_desc.usage & UsageDynamic) != 0);
    }
    if (m->layoutDirty || m->layoutBuffer != vb->m_gl) {
        glBindBuffer(GL_ARRAY_BUFFER, vb->m_gl);
        const uint32_t f = m->fvf;
        const GLsizei stride = static_cast<GLsizei>(m->stride);
        size_t off = 0;
        auto ptr = [&](size_t o) { return reinterpret_cast<const void*>(o); };
        const uint32_t pos = f & fvf::PositionMask;
        bool on[12] = {};
        if (pos == fvf::XyzRhw) {
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, ptr(off));
            off += 16;
            on[0] = true;
        } else if (pos) {
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, ptr(off));
            on[0] = true;
            off += 12;
            if (pos >= fvf::XyzB1)
                off += 4 * ((pos - fvf::XyzRhw) / 2); // blend weights (and packed indices): not used
        }
        if (f & fvf::Normal) {
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, ptr(off));
            on[1] = true;
            off += 12;
        }
        if (f & fvf::PSize)
            off += 4;
        if (f & fvf::Diffuse) {
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, ptr(off));
            on[2] = true;
            off += 4;
        }
        if (f & fvf::Specular) {
            glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, ptr(off));
            on[3] = true;
            off += 4;
        }
        const uint32_t sets = std::min<uint32_t>((f & fvf::TexCountMask) >> fvf::TexCountShift, 8);
        for (uint32_t i = 0; i < sets; ++i) {
            const uint32_t n = fvf::texCoordFloats(f, i);
            glVertexAttribPointer(4 + i, static_cast<GLint>(n), GL_FLOAT, GL_FALSE, stride, ptr(off));
            on[4 + i] = true;
            off += 4 * n;
        }
        for (GLuint i = 0; i < 12; ++i) {
            if (on[i])
                glEnableVertexAttribArray(i);
            else
                glDisableVertexAttribArray(i);
        }
        m->layoutBuffer = vb->m_gl;
        m->layoutDirty = false;
    }

    // Program.
    const uint32_t* rs = m->rs;
    auto R = [&](RenderStateType s) { return rs[rsIndex(s)]; };
    if (m->keyDirty) {
        FfpKey k;
        k.fvf = m->fvf;
        uint32_t flags = 0;
        if (R(RenderStateType::Lighting))
            flags |= FfpKey::Lighting;
        if (R(RenderStateType::FogEnable)) {
            uint32_t mode = R(RenderStateType::FogVertexMode);
            if (mode == FogNone)
                mode = R(RenderStateType::FogTableMode);
            flags |= (mode & 3u) << FfpKey::FogShift;
        }
        if (R(RenderStateType::RangeFogEnable))
            flags |= FfpKey::RangeFog;
        if (R(RenderStateType::SpecularEnable))
            flags |= FfpKey::SpecularAdd;
        if (R(RenderStateType::ShadeMode) == ShadeFlat)
            flags |= FfpKey::Flat;
        if (R(RenderStateType::AlphaTestEnable) && R(RenderStateType::AlphaFunc) != CmpAlways)
            flags |= (R(RenderStateType::AlphaFunc) & 15u) << FfpKey::AlphaFuncShift;
        flags |= (R(RenderStateType::ClipPlaneEnable) & 63u) << FfpKey::ClipShift;
        if (m->pixelShader)
            flags |= FfpKey::PixelShader;
        if (!m->clipControl)
            flags |= FfpKey::DepthRemap;
        uint32_t lightCount = 0;
        if (flags & FfpKey::Lighting) {
            const uint32_t maxLights = std::min<uint32_t>(m->gfx->profile().caps.maxActiveLights, 8);
            for (size_t i = 0; i < m->lights.size() && lightCount < maxLights; ++i)
                if (m->lightOn[i]) {
                    k.lightTypes |= (static_cast<uint32_t>(m->lights[i].type) & 3u) << (lightCount * 2);
                    ++lightCount;
                }
        }
        flags |= lightCount << FfpKey::LightCountShift;
        k.flags = flags;
        uint32_t count = 0;
        for (uint32_t s = 0; s < 8; ++s) {
            const uint32_t* t = m->tss[s];
            auto T = [&](TextureStageStateType x) { return t[tsIndex(x)]; };
            FfpKey::Stage& st = k.stages[s];
            if (m->pixelShader) {
                if (s >= 2)
                    break;
                st.texKind = static_cast<uint8_t>(textureKind(m->textures[s]));
            } else {
                if (T(TextureStageStateType::ColorOp) == TopDisable || T(TextureStageStateType::ColorOp) == 0)
                    break;
                st.colorOp = static_cast<uint8_t>(T(TextureStageStateType::ColorOp));
                st.colorArg1 = static_cast<uint8_t>(T(TextureStageStateType::ColorArg1) & 7u);
                st.colorArg2 = static_cast<uint8_t>(T(TextureStageStateType::ColorArg2) & 7u);
                st.alphaOp = static_cast<uint8_t>(T(TextureStageStateType::AlphaOp));
                st.alphaArg1 = static_cast<uint8_t>(T(TextureStageStateType::AlphaArg1) & 7u);
                st.alphaArg2 = static_cast<uint8_t>(T(TextureStageStateType::AlphaArg2) & 7u);
                st.texKind = static_cast<uint8_t>(stageReadsTexture(t) ? textureKind(m->textures[s]) : FfpKey::TexNone);
            }
            if (st.texKind != FfpKey::TexNone) {
                const uint32_t tci = T(TextureStageStateType::TexCoordIndex);
                st.tciMode = static_cast<uint8_t>((tci >> 16) & 3u);
                st.tciIndex = static_cast<uint8_t>(tci & 7u);
                const uint32_t tt = T(TextureStageStateType::TextureTransformFlags);
                st.count = static_cast<uint8_t>(tt & 7u);
                st.projected = (tt & TtffProjected) ? 1 : 0;
            }
            count = s + 1;
        }
        k.stageCount = count;
        if (k != m->key || !m->program) {
            m->key = k;
            auto it = m->programs.find(k);
            GLuint p;
            if (it == m->programs.end()) {
                p = buildProgram(k);
                m->programs.emplace(k, p);
                ++m->stats.programsLinked;
                m->stats.programsCached = static_cast<uint32_t>(m->programs.size());
            } else {
                p = it->second;
            }
            if (p != m->program) {
                m->program = p;
                glUseProgram(p);
            }
            m->uniformsDirty = true; // light order and depth scales follow the key
        }
        m->keyDirty = false;
    }
    if (!m->program)
        return false;

    // Textures and samplers.
    for (uint32_t s = 0; s < m->key.stageCount; ++s) {
        const uint32_t kind = m->key.stages[s].texKind;
        if (kind == FfpKey::TexNone)
            continue;
        BaseTexture* tex = m->textures[s];
        const GLenum target = kind == FfpKey::TexCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        if (m->units[s].target != target || m->units[s].name != tex->glName()) {
            glActiveTexture(GL_TEXTURE0 + s);
            glBindTexture(target, tex->glName());
            m->units[s] = {target, tex->glName()};
        }
        if (m->samplerDirty[s]) {
            const uint32_t* t = m->tss[s];
            auto T = [&](TextureStageStateType x) { return t[tsIndex(x)]; };
            const GLuint smp = m->samplers[s];
            auto wrap = [&](uint32_t a) -> GLint {
                switch (a) {
                case AddressMirror:
                    return GL_MIRRORED_REPEAT;
                case AddressClamp:
                    return GL_CLAMP_TO_EDGE;
                case AddressBorder:
                    return GL_CLAMP_TO_BORDER;
                case AddressMirrorOnce:
                    return m->ctx->hasMirrorClamp() ? GL_MIRROR_CLAMP_TO_EDGE : GL_CLAMP_TO_EDGE;
                default:
                    return GL_REPEAT;
                }
            };
            const bool magLinear = T(TextureStageStateType::MagFilter) >= FilterLinear;
            const bool minLinear = T(TextureStageStateType::MinFilter) >= FilterLinear;
            const uint32_t mip = T(TextureStageStateType::MipFilter);
            State::Sampler want;
            want.wrapS = wrap(T(TextureStageStateType::AddressU));
            want.wrapT = wrap(T(TextureStageStateType::AddressV));
            want.wrapR = wrap(T(TextureStageStateType::AddressW));
            argbToFloat(T(TextureStageStateType::BorderColor), want.border);
            want.mag = magLinear ? GL_LINEAR : GL_NEAREST;
            if (mip == FilterNone)
                want.min = minLinear ? GL_LINEAR : GL_NEAREST;
            else if (mip == FilterPoint)
                want.min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            else
                want.min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            want.lodBias = bitsToFloat(T(TextureStageStateType::MipMapLodBias));
            want.compare = kind == FfpKey::TexDepth ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE;
            // Only what differs from what the sampler already holds.
            State::Sampler& have = m->samplerState[s];
            auto update = [smp](GLint had, GLint wanted, GLenum name) {
                if (had != wanted)
                    glSamplerParameteri(smp, name, wanted);
            };
            update(have.wrapS, want.wrapS, GL_TEXTURE_WRAP_S);
            update(have.wrapT, want.wrapT, GL_TEXTURE_WRAP_T);
            update(have.wrapR, want.wrapR, GL_TEXTURE_WRAP_R);
            if (std::memcmp(have.border, want.border, sizeof want.border) != 0)
                glSamplerParameterfv(smp, GL_TEXTURE_BORDER_COLOR, want.border);
            update(have.mag, want.mag, GL_TEXTURE_MAG_FILTER);
            update(have.min, want.min, GL_TEXTURE_MIN_FILTER);
            if (have.lodBias != want.lodBias)
                glSamplerParameterf(smp, GL_TEXTURE_LOD_BIAS, want.lodBias);
            if (have.compare != want.compare) {
                glSamplerParameteri(smp, GL_TEXTURE_COMPARE_MODE, want.compare);
                glSamplerParameteri(smp, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            }
            have = want;
            m->samplerDirty[s] = false;
        }
    }

    // Uniforms.
    if (m->uniformsDirty) {
        FfpUniforms u;
        std::memset(&u, 0, sizeof u);
        const Matrix worldView = mul(m->world0, m->view);
        std::memcpy(u.world, &m->world0, 64);
        std::memcpy(u.worldView, &worldView, 64);
        std::memcpy(u.projection, &m->projection, 64);
        const Matrix normal = transpose(inverse(worldView));
        std::memcpy(u.normalMatrix, &normal, 64);
        for (int i = 0; i < 8; ++i)
            std::memcpy(u.textureMatrix[i], &m->textureMatrix[i], 64);
        std::memcpy(u.clipPlane, m->clipPlanes, sizeof u.clipPlane);
        setColor(u.materialDiffuse, m->material.diffuse);
        setColor(u.materialAmbient, m->material.ambient);
        setColor(u.materialSpecular, m->material.specular);
        setColor(u.materialEmissive, m->material.emissive);
        u.materialPower[0] = m->material.power;
        argbToFloat(R(RenderStateType::Ambient), u.globalAmbient);
        uint32_t n = 0;
        for (size_t i = 0; i < m->lights.size() && n < m->key.lightCount(); ++i) {
            if (!m->lightOn[i])
                continue;
            const Light& l = m->lights[i];
            setColor(u.lightDiffuse[n], l.diffuse);
            setColor(u.lightSpecular[n], l.specular);
            setColor(u.lightAmbient[n], l.ambient);
            transformPoint(m->view, l.position, 1.0f, u.lightPosition[n]);
            u.lightPosition[n][3] = l.range > 0.0f ? l.range : 3.0e38f;
            transformPoint(m->view, l.direction, 0.0f, u.lightDirection[n]);
            u.lightDirection[n][3] = l.falloff;
            u.lightAttenuation[n][0] = l.attenuation0;
            u.lightAttenuation[n][1] = l.attenuation1;
            u.lightAttenuation[n][2] = l.attenuation2;
            u.lightSpot[n][0] = std::cos(l.theta * 0.5f);
            u.lightSpot[n][1] = std::cos(l.phi * 0.5f);
            ++n;
        }
        argbToFloat(R(RenderStateType::FogColor), u.fogColor);
        u.fogParams[0] = bitsToFloat(R(RenderStateType::FogStart));
        u.fogParams[1] = bitsToFloat(R(RenderStateType::FogEnd));
        if (u.fogParams[1] == u.fogParams[0])
            u.fogParams[1] = u.fogParams[0] + 1e-6f;
        u.fogParams[2] = bitsToFloat(R(RenderStateType::FogDensity));
        argbToFloat(R(RenderStateType::TextureFactor), u.textureFactor);
        for (int s = 0; s < 8; ++s) {
            const uint32_t* t = m->tss[s];
            u.bumpMatrix[s][0] = bitsToFloat(t[tsIndex(TextureStageStateType::BumpEnvMat00)]);
            u.bumpMatrix[s][1] = bitsToFloat(t[tsIndex(TextureStageStateType::BumpEnvMat01)]);
            u.bumpMatrix[s][2] = bitsToFloat(t[tsIndex(TextureStageStateType::BumpEnvMat10)]);
            u.bumpMatrix[s][3] = bitsToFloat(t[tsIndex(TextureStageStateType::BumpEnvMat11)]);
            u.bumpLuminance[s][0] = bitsToFloat(t[tsIndex(TextureStageStateType::BumpEnvLScale)]);
            u.bumpLuminance[s][1] = bitsToFloat(t[tsIndex(TextureStageStateType::BumpEnvLOffset)]);
            BaseTexture* tex = m->textures[s];
            float scale = 1.0f;
            if (tex && isDepthFormat(tex->format()))
                scale = tex->format() == Format::D16 ? 1.0f / 65535.0f
                        : tex->format() == Format::D32 ? 1.0f / 4294967295.0f
                                                       : 1.0f / 16777215.0f;
            u.depthScale[s][0] = scale;
        }
        u.misc[0] = static_cast<float>(R(RenderStateType::AlphaRef) & 255u);
        const Viewport& vp = m->viewport;
        if (m->halfPixel && vp.width && vp.height) {
            u.misc[2] = 1.0f / static_cast<float>(vp.width);
            u.misc[3] = 1.0f / static_cast<float>(vp.height);
        }
        u.viewport[0] = static_cast<float>(vp.x);
        u.viewport[1] = static_cast<float>(vp.y);
        u.viewport[2] = static_cast<float>(std::max(vp.width, 1u));
        u.viewport[3] = static_cast<float>(std::max(vp.height, 1u));
        std::memcpy(u.psConstant, m->psConst, sizeof u.psConstant);

        // A fresh small store per change: GL never waits for draws still reading the old one.
        glBindBuffer(GL_UNIFORM_BUFFER, m->ubo);
        glBufferData(GL_UNIFORM_BUFFER, sizeof u, &u, GL_STREAM_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, m->ubo);
        m->uniformsDirty = false;
    }

    // Fixed-function GL state.
    if (m->rasterDirty) {
        State::Raster& c = m->raster;
        auto enable = [](GLenum cap, int& cached, bool on) {
            if (cached != static_cast<int>(on)) {
                if (on)
                    glEnable(cap);
                else
                    glDisable(cap);
                cached = on;
            }
        };
        enable(GL_DEPTH_TEST, c.depthTest, R(RenderStateType::ZEnable) != 0 && m->depth);
        const GLenum df = glCompare(R(RenderStateType::ZFunc));
        if (c.depthFunc != df)
            glDepthFunc(c.depthFunc = df);
        const int dm = R(RenderStateType::ZWriteEnable) ? 1 : 0;
        if (c.depthMask != dm)
            glDepthMask(static_cast<GLboolean>(c.depthMask = dm));
        enable(GL_BLEND, c.blend, R(RenderStateType::AlphaBlendEnable) != 0);
        GLenum bs = glBlend(R(RenderStateType::SrcBlend)), bd = glBlend(R(RenderStateType::DestBlend));
        if (R(RenderStateType::SrcBlend) == BlendBothSrcAlpha) {
            bs = GL_SRC_ALPHA;
            bd = GL_ONE_MINUS_SRC_ALPHA;
        } else if (R(RenderStateType::SrcBlend) == BlendBothInvSrcAlpha) {
            bs = GL_ONE_MINUS_SRC_ALPHA;
            bd = GL_SRC_ALPHA;
        }
        if (c.blendSrc != bs || c.blendDst != bd) {
            glBlendFunc(bs, bd);
            c.blendSrc = bs;
            c.blendDst = bd;
        }
        const GLenum eq = glBlendEquationOf(R(RenderStateType::BlendOp));
        if (c.blendEq != eq)
            glBlendEquation(c.blendEq = eq);
        // Rows are stored top-down, so GL's counter-clockwise is the screen's clockwise.
        const uint32_t cull = R(RenderStateType::CullMode);
        enable(GL_CULL_FACE, c.cull, cull == CullCw || cull == CullCcw);
        const GLenum face = cull == CullCw ? GL_FRONT : GL_BACK;
        if (c.cullFace != face)
            glCullFace(c.cullFace = face);
        const uint32_t fill = R(RenderStateType::FillMode);
        const GLenum pm = fill == FillPoint ? GL_POINT : fill == FillWireframe ? GL_LINE : GL_FILL;
        if (c.polygonMode != pm)
            glPolygonMode(GL_FRONT_AND_BACK, c.polygonMode = pm);
        enable(GL_STENCIL_TEST, c.stencil, R(RenderStateType::StencilEnable) != 0);
        const GLenum sf = glCompare(R(RenderStateType::StencilFunc));
        const uint32_t sr = R(RenderStateType::StencilRef), sm = R(RenderStateType::StencilMask);
        if (c.stencilFunc != sf || c.stencilRef != sr || c.stencilMask != sm) {
            glStencilFunc(sf, static_cast<GLint>(sr & 0xFF), sm);
            c.stencilFunc = sf;
            c.stencilRef = sr;
            c.stencilMask = sm;
        }
        const GLenum s1 = glStencilOpOf(R(RenderStateType::StencilFail)),
                     s2 = glStencilOpOf(R(RenderStateType::StencilZFail)),
                     s3 = glStencilOpOf(R(RenderStateType::StencilPass));
        if (c.sFail != s1 || c.sZFail != s2 || c.sPass != s3) {
            glStencilOp(s1, s2, s3);
            c.sFail = s1;
            c.sZFail = s2;
            c.sPass = s3;
        }
        const uint32_t sw = R(RenderStateType::StencilWriteMask);
        if (c.stencilWrite != sw)
            glStencilMask(c.stencilWrite = sw);
        const uint32_t cm = R(RenderStateType::ColorWriteEnable) & 15u;
        if (c.colorMask != cm) {
            glColorMask(cm & ColorWriteRed ? 1 : 0, cm & ColorWriteGreen ? 1 : 0, cm & ColorWriteBlue ? 1 : 0,
                        cm & ColorWriteAlpha ? 1 : 0);
            c.colorMask = cm;
        }
        enable(GL_MULTISAMPLE, c.multisample, R(RenderStateType::MultiSampleAntiAlias) != 0);
        const float zb = static_cast<float>(R(RenderStateType::ZBias));
        if (c.zbias != zb) {
            enable(GL_POLYGON_OFFSET_FILL, c.offset, zb != 0.0f);
            glPolygonOffset(0.0f, -zb);
            c.zbias = zb;
        }
        const uint32_t clip = R(RenderStateType::ClipPlaneEnable) & 63u;
        if (c.clipMask != clip) {
            for (GLenum i = 0; i < 6; ++i) {
                if (clip & (1u << i))
                    glEnable(GL_CLIP_DISTANCE0 + i);
                else
                    glDisable(GL_CLIP_DISTANCE0 + i);
            }
            c.clipMask = clip;
        }
        m->rasterDirty = false;
    }
    return true;
}

namespace {
GLenum glPrimitive(PrimitiveType t, uint32_t count, GLsizei* indices)
{
    switch (t) {
    case PrimitiveType::PointList:
        *indices = static_cast<GLsizei>(count);
        return GL_POINTS;
    case PrimitiveType::LineList:
        *indices = static_cast<GLsizei>(count * 2);
        return GL_LINES;
    case PrimitiveType::LineStrip:
        *indices = static_cast<GLsizei>(count + 1);
        return GL_LINE_STRIP;
    case PrimitiveType::TriangleStrip:
        *indices = static_cast<GLsizei>(count + 2);
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        *indices = static_cast<GLsizei>(count + 2);
        return GL_TRIANGLE_FAN;
    default:
        *indices = static_cast<GLsizei>(count * 3);
        return GL_TRIANGLES;
    }
}
} // namespace

HResult Device::drawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                     uint32_t primitiveCount)
{
    HOOK(DrawIndexedPrimitive, static_cast<uint32_t>(type), startIndex, primitiveCount);
    if (!m->indices || !m->stream)
        return HResult::InvalidCall;
    if (m->coop != State::Coop::Ok || primitiveCount == 0)
        return HResult::Ok;
    GLsizei n = 0;
    const GLenum mode = glPrimitive(type, primitiveCount, &n);
    if ((static_cast<size_t>(startIndex) + static_cast<size_t>(n)) * 2 > m->indices->m_data.size())
        return HResult::InvalidCall;
    if (!prepareDraw())
        return HResult::InvalidCall;
    IndexBuffer* ib = m->indices;
    if (m->boundIndexBuffer != ib->m_gl || ib->m_dirty) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->m_gl);
        m->boundIndexBuffer = ib->m_gl;
        if (ib->m_dirty)
            ib->upload(false);
    }
    glDrawElementsBaseVertex(mode, n, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(static_cast<size_t>(startIndex) * 2),
                             static_cast<GLint>(m->baseVertex));
    ++m->stats.draws;
    (void)minIndex;
    (void)numVertices;
    return HResult::Ok;
}

HResult Device::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    HOOK(DrawPrimitive, static_cast<uint32_t>(type), startVertex, primitiveCount);
    if (!m->stream)
        return HResult::InvalidCall;
    if (m->coop != State::Coop::Ok || primitiveCount == 0)
        return HResult::Ok;
    GLsizei n = 0;
    const GLenum mode = glPrimitive(type, primitiveCount, &n);
    if (!prepareDraw())
        return HResult::InvalidCall;
    glDrawArrays(mode, static_cast<GLint>(startVertex), n);
    ++m->stats.draws;
    return HResult::Ok;
}

void Device::forgetGl(unsigned texture, unsigned buffer)
{
    m->ctx->ensureCurrent(m->window);
    for (auto& u : m->units)
        if (texture && u.name == texture)
            u = {};
    if (buffer && m->layoutBuffer == buffer) {
        m->layoutBuffer = 0;
        m->layoutDirty = true;
    }
    if (buffer && m->boundIndexBuffer == buffer)
        m->boundIndexBuffer = 0;
}

void Device::forgetResource(Resource* r) { m->live.erase(r); }

} // namespace platform
