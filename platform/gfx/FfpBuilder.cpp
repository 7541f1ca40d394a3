/*
 * Turns the engine's recorded device state into the inputs of the generated fixed-function
 * programs. key() packs the render and stage states into an FfpKey, and vertexUniforms() and
 * fragmentUniforms() fill the two uniform blocks from the same EngineState. The helpers above them
 * do the matrix math (product, transpose, cofactor inverse) and fill each part of the key or
 * block. keyLights and lightUniforms walk the enabled lights in the same order, so the n-th light
 * type in the key matches the n-th light slot in the block; this is why vertexUniforms takes the
 * program's own key.
 */
#include "platform/gfx/FfpBuilder.h"

#include "platform/gfx/BaseTexture.h"
#include "platform/gfx/FloatBits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Row-major product: r[i][j] is row i of a against column j of b. With the row-vector convention
// of transformPoint, mul(world0, view) applies world first, then view.
Matrix mul(const Matrix& a, const Matrix& b)
{
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Used to turn the inverse of world-view into the normal matrix.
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
    // r and c list the three rows and columns that are kept. For example, row 1 and col 2 give r =
    // {0,2,3} and c = {0,1,3}.
    int r[3], c[3];
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != row)
            r[n++] = i;
    for (int j = 0, n = 0; j < 4; ++j)
        if (j != col)
            c[n++] = j;
    // Checkerboard sign: an odd row+col gives -1, so (0,1) is negative and (1,1) is positive.
    const float s = ((row + col) & 1) ? -1.0f : 1.0f;
    auto at = [m](int i, int j) { return m[i * 4 + j]; };
    return s * at(r[0], c[0]) * at(r[1], c[1]) * at(r[2], c[2]) - s * at(r[0], c[0]) * at(r[1], c[2]) * at(r[2], c[1]) -
           s * at(r[1], c[0]) * at(r[0], c[1]) * at(r[2], c[2]) + s * at(r[1], c[0]) * at(r[0], c[2]) * at(r[2], c[1]) +
           s * at(r[2], c[0]) * at(r[0], c[1]) * at(r[1], c[2]) - s * at(r[2], c[0]) * at(r[0], c[2]) * at(r[1], c[1]);
}

// Inverse as adjugate over determinant. A determinant of exactly zero returns the identity
// instead, so a degenerate world-view yields an untransformed normal matrix rather than
// infinities.
Matrix inverse(const Matrix& mat)
{
    const float* m = &mat.m[0][0];
    // The adjugate: cofactors, transposed.
    float inv[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            inv[col * 4 + row] = cofactor(m, row, col);
    // Expansion along row 0: after the transpose, inv[0], inv[4], inv[8] and inv[12] hold
    // cofactors (0,0) to (0,3), so this sum is the determinant.
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    Matrix r{};
    if (det == 0.0f)
        return Matrix::identity();
    det = 1.0f / det;
    for (int i = 0; i < 16; ++i)
        (&r.m[0][0])[i] = inv[i] * det;
    return r;
}

// Multiplies the row vector (v, w) by m and keeps x, y, z. A w of 1 applies the translation (a
// position); a w of 0 drops it (a direction). The caller fills the fourth component.
void transformPoint(const Matrix& m, const Vector3& v, float w, float* out)
{
    for (int j = 0; j < 3; ++j)
        out[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + w * m.m[3][j];
}

void setColor(float* out, const ColorValue& c)
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Packs only the render states that change program code. Values that feed uniforms alone, such as
// fog distances and the alpha reference, are not read here.
uint32_t keyFlags(const EngineState& st, const FfpDeviceFacts& facts)
{
    auto R = [&](RenderStateType s) { return st.render(s); };
    uint32_t flags = 0;
    if (R(RenderStateType::Lighting))
        flags |= FfpKey::Lighting;
    if (R(RenderStateType::FogEnable)) {
        // Table (pixel) fog takes precedence when both modes are set; range fog is a vertex-fog
        // option only.
        const uint32_t table = R(RenderStateType::FogTableMode) & 3u;
        // For example, FogTableMode 3 (linear) with any FogVertexMode sets fog bits to 3 plus
        // TableFog, and the vertex mode is ignored.
        if (table != FogNone)
            flags |= table << FfpKey::FogShift | FfpKey::TableFog;
        else
            flags |= (R(RenderStateType::FogVertexMode) & 3u) << FfpKey::FogShift;
    }
    // Range fog is keyed even with fog disabled, as long as table fog is not set.
    if (R(RenderStateType::RangeFogEnable) && !(flags & FfpKey::TableFog))
        flags |= FfpKey::RangeFog;
    if (R(RenderStateType::SpecularEnable))
        flags |= FfpKey::SpecularAdd;
    if (R(RenderStateType::ShadeMode) == ShadeFlat)
        flags |= FfpKey::Flat;
    // An Always comparison passes every pixel, so it keys as 0 (off), the same as a disabled alpha
    // test. Otherwise the comparison's low 4 bits go in.
    if (R(RenderStateType::AlphaTestEnable) && R(RenderStateType::AlphaFunc) != CmpAlways)
        flags |= (R(RenderStateType::AlphaFunc) & 15u) << FfpKey::AlphaFuncShift;
    // One bit per user clip plane, six in all, matching clipPlanes[6].
    flags |= (R(RenderStateType::ClipPlaneEnable) & 63u) << FfpKey::ClipShift;
    if (st.pixelShader)
        flags |= FfpKey::PixelShader;
    if (!facts.clipControl)
        flags |= FfpKey::DepthRemap;
    return flags;
}

// The light types of the enabled lights, in order, up to the device's limit.
uint32_t keyLights(const EngineState& st, const FfpDeviceFacts& facts, uint32_t& types)
{
    // Capped at eight whatever the device reports. Each light takes 2 bits at position count*2;
    // for example, the third enabled light lands in bits 4-5.
    const uint32_t maxLights = std::min<uint32_t>(facts.maxActiveLights, 8);
    uint32_t count = 0;
    // Disabled lights use no slot, so slots are compact. lightOn must have at least as many
    // entries as lights.
    for (size_t i = 0; i < st.lights.size() && count < maxLights; ++i)
        if (st.lightOn[i]) {
            types |= (static_cast<uint32_t>(st.lights[i].type) & 3u) << (count * 2);
            ++count;
        }
    return count;
}

// A stage argument as the key keeps it: the source and its modifiers.
uint8_t argument(uint32_t value)
{
    return static_cast<uint8_t>(value & (TaSelectMask | TaComplement | TaAlphaReplicate));
}

// Fills one stage of the key; false where the cascade ends.
bool keyStage(const EngineState& st, uint32_t s, FfpKey::Stage& out)
{
    const uint32_t* t = st.tss[s];
    auto T = [&](TextureStageStateType x) { return t[tsIndex(x)]; };
    // With a pixel shader, only stages 0 and 1 are keyed, and only by texture kind. Their ops and
    // args stay zero in the key.
    if (st.pixelShader) {
        if (s >= 2)
            return false;
        out.texKind = static_cast<uint8_t>(FfpBuilder::textureKind(st.textures[s]));
    } else {
        // ColorOp Disable, or an unset 0, ends the cascade. key() stops at this stage, so later
        // stages are never keyed even if they are enabled. Nothing is written to out before
        // returning false.
        if (T(TextureStageStateType::ColorOp) == TopDisable || T(TextureStageStateType::ColorOp) == 0)
            return false;
        out.colorOp = static_cast<uint8_t>(T(TextureStageStateType::ColorOp));
        out.colorArg1 = argument(T(TextureStageStateType::ColorArg1));
        out.colorArg2 = argument(T(TextureStageStateType::ColorArg2));
        out.alphaOp = static_cast<uint8_t>(T(TextureStageStateType::AlphaOp));
        out.alphaArg1 = argument(T(TextureStageStateType::AlphaArg1));
        out.alphaArg2 = argument(T(TextureStageStateType::AlphaArg2));
        // A bound texture that the ops don't read keys as TexNone, so binding or unbinding it
        // leaves the program unchanged.
        out.texKind = static_cast<uint8_t>(FfpBuilder::stageReadsTexture(t) ? FfpBuilder::textureKind(st.textures[s])
                                                                              : FfpKey::TexNone);
    }
    // Coordinate source and transform are keyed only where a texture is sampled. TexCoordIndex
    // holds the mode in bits 16-17 and the coordinate set in the low 3 bits; for example, 0x10001
    // gives mode 1, set 1.
    if (out.texKind != FfpKey::TexNone) {
        const uint32_t tci = T(TextureStageStateType::TexCoordIndex);
        out.tciMode = static_cast<uint8_t>((tci >> 16) & 3u);
        out.tciIndex = static_cast<uint8_t>(tci & 7u);
        const uint32_t tt = T(TextureStageStateType::TextureTransformFlags);
        out.count = static_cast<uint8_t>(tt & 7u);
        out.projected = (tt & TtffProjected) ? 1 : 0;
    }
    return true;
}

// Fills the light slots in the same order keyLights used and stops at the key's light count, so
// slot n matches key.lightType(n). Positions and directions are moved into eye space by the view
// matrix alone.
void lightUniforms(const EngineState& st, const FfpKey& key, FfpVertexUniforms& u)
{
    uint32_t n = 0;
    for (size_t i = 0; i < st.lights.size() && n < key.lightCount(); ++i) {
        if (!st.lightOn[i])
            continue;
        const Light& l = st.lights[i];
        setColor(u.lightDiffuse[n], l.diffuse);
        setColor(u.lightSpecular[n], l.specular);
        setColor(u.lightAmbient[n], l.ambient);
        transformPoint(st.view, l.position, 1.0f, u.lightPosition[n]);
        // A range of 0 or less stands for unlimited. 3.0e38 is close to the largest float, so no
        // distance exceeds it.
        u.lightPosition[n][3] = l.range > 0.0f ? l.range : 3.0e38f;
        transformPoint(st.view, l.direction, 0.0f, u.lightDirection[n]);
        u.lightDirection[n][3] = l.falloff;
        u.lightAttenuation[n][0] = l.attenuation0;
        u.lightAttenuation[n][1] = l.attenuation1;
        u.lightAttenuation[n][2] = l.attenuation2;
        // Cosines of half the inner (theta) and outer (phi) cone angles; for example, theta = pi/2
        // gives cos(pi/4), about 0.707.
        u.lightSpot[n][0] = std::cos(l.theta * 0.5f);
        u.lightSpot[n][1] = std::cos(l.phi * 0.5f);
        ++n;
    }
}

// Fills all eight stages whatever the key's stage count. The bump values are floats kept bit for
// bit in the 32-bit stage states and read back by bitsToFloat.
void stageUniforms(const EngineState& st, FfpFragmentUniforms& u)
{
    for (uint32_t s = 0; s < kStages; ++s) {
        const uint32_t* t = st.tss[s];
        u.bumpMatrix[s][0] = bitsToFloat(t[tsIndex(TextureStageStateType::BumpEnvMat00)]);
        u.bumpMatrix[s][1] = bitsToFloat(t[tsIndex(TextureStageStateType::BumpEnvMat01)]);
        u.bumpMatrix[s][2] = bitsToFloat(t[tsIndex(TextureStageStateType::BumpEnvMat10)]);
        u.bumpMatrix[s][3] = bitsToFloat(t[tsIndex(TextureStageStateType::BumpEnvMat11)]);
        u.bumpLuminance[s][0] = bitsToFloat(t[tsIndex(TextureStageStateType::BumpEnvLScale)]);
        u.bumpLuminance[s][1] = bitsToFloat(t[tsIndex(TextureStageStateType::BumpEnvLOffset)]);
        const BaseTexture* tex = st.textures[s];
        // Depth references come in 24-bit units whatever the depth texture holds: the shadow
        // map's bias matrix scales depth by 2^24 for every depth format.
        u.depthScale[s][0] = tex && isDepthFormat(tex->format()) ? 1.0f / 16777215.0f : 1.0f;
    }
}

// Fog start, end (kept apart from the start) and density.
void fogParams(const EngineState& st, float* out)
{
    out[0] = bitsToFloat(st.render(RenderStateType::FogStart));
    out[1] = bitsToFloat(st.render(RenderStateType::FogEnd));
    // With equal start and end, linear fog would have a zero span. Nudging the end by 1e-6 keeps
    // the span nonzero; both blocks get these same values.
    if (out[1] == out[0])
        out[1] = out[0] + 1e-6f;
    out[2] = bitsToFloat(st.render(RenderStateType::FogDensity));
}

} // namespace

// The bump ops and the blend-by-texture-alpha ops read the texture whatever their arguments.
// Otherwise an argument counts only where it selects the texture and its op uses it: SelectArg2
// ignores argument 1, SelectArg1 ignores argument 2, and Disable and the bump ops never count
// through arguments.
bool FfpBuilder::stageReadsTexture(const uint32_t* t)
{
    const uint32_t op = t[tsIndex(TextureStageStateType::ColorOp)];
    const uint32_t aop = t[tsIndex(TextureStageStateType::AlphaOp)];
    if (op == TopBumpEnvMap || op == TopBumpEnvMapLuminance || op == TopBlendTextureAlpha ||
        op == TopBlendTextureAlphaPm || aop == TopBlendTextureAlpha || aop == TopBlendTextureAlphaPm)
        return true;
    auto uses = [&](TextureStageStateType a, uint32_t o) {
        return (t[tsIndex(a)] & TaSelectMask) == TaTexture && o != TopDisable && o != TopBumpEnvMap && o != TopBumpEnvMapLuminance;
    };
    const bool c1 = op != TopSelectArg2 && uses(TextureStageStateType::ColorArg1, op);
    const bool c2 = op != TopSelectArg1 && uses(TextureStageStateType::ColorArg2, op);
    const bool a1 = aop != TopSelectArg2 && uses(TextureStageStateType::AlphaArg1, aop);
    const bool a2 = aop != TopSelectArg1 && uses(TextureStageStateType::AlphaArg2, aop);
    return c1 || c2 || a1 || a2;
}

// A texture with no GL name counts as none. A cube texture keys as TexCube whatever its format;
// depth formats matter only for 2D textures.
uint32_t FfpBuilder::textureKind(const BaseTexture* t)
{
    if (!t || !t->glName())
        return FfpKey::TexNone;
    if (t->kind() == BaseTexture::Kind::Cube)
        return FfpKey::TexCube;
    return isDepthFormat(t->format()) ? FfpKey::TexDepth : FfpKey::Tex2D;
}

FfpKey FfpBuilder::key(const EngineState& st, const FfpDeviceFacts& facts)
{
    // Key fields start at zero and the key has no padding, so the memcmp equality and the byte
    // hash see identical bytes for identical states. Stages past the end of the cascade stay zero.
    FfpKey k;
    k.fvf = st.fvf;
    uint32_t flags = keyFlags(st, facts);
    // Lights are counted only with lighting on, so toggling lights while lighting is off keeps the
    // same key, and lightTypes stays 0.
    const uint32_t lightCount = (flags & FfpKey::Lighting) ? keyLights(st, facts, k.lightTypes) : 0;
    k.flags = flags | lightCount << FfpKey::LightCountShift;
    uint32_t count = 0;
    // Stops at the first stage that keyStage rejects. For example, stages 0 and 1 active with
    // stage 2 disabled gives a count of 2.
    for (uint32_t s = 0; s < kStages && keyStage(st, s, k.stages[s]); ++s)
        count = s + 1;
    k.stageCount = count;
    return k;
}

void FfpBuilder::vertexUniforms(const EngineState& st, const FfpKey& key, const FfpDeviceFacts& facts,
                                FfpVertexUniforms& u)
{
    auto R = [&](RenderStateType s) { return st.render(s); };
    // Zeroing first leaves unused light slots and any unset pixelOffset entries at zero.
    std::memset(&u, 0, sizeof u);
    // Normals use the inverse transpose of world-view, so non-uniform scale keeps them
    // perpendicular to surfaces.
    const Matrix worldView = mul(st.world0, st.view);
    // Each matrix is copied as 16 floats (64 bytes) in its stored row-major order.
    std::memcpy(u.world, &st.world0, 64);
    std::memcpy(u.worldView, &worldView, 64);
    std::memcpy(u.projection, &st.projection, 64);
    const Matrix normal = transpose(inverse(worldView));
    std::memcpy(u.normalMatrix, &normal, 64);
    for (uint32_t i = 0; i < kStages; ++i)
        std::memcpy(u.textureMatrix[i], &st.textureMatrix[i], 64);
    std::memcpy(u.clipPlane, st.clipPlanes, sizeof u.clipPlane);
    setColor(u.materialDiffuse, st.material.diffuse);
    setColor(u.materialAmbient, st.material.ambient);
    setColor(u.materialSpecular, st.material.specular);
    setColor(u.materialEmissive, st.material.emissive);
    u.materialPower[0] = st.material.power;
    argbToFloat(R(RenderStateType::Ambient), u.globalAmbient);
    lightUniforms(st, key, u);
    fogParams(st, u.fogParams);
    const Viewport& vp = st.viewport;
    // Half a pixel in normalized device units, where a pixel spans 2/width; for example, 1/640 for
    // a 640-wide viewport. A zero-size viewport leaves the offset at zero.
    if (facts.halfPixel && vp.width && vp.height) {
        u.pixelOffset[0] = 1.0f / static_cast<float>(vp.width);
        u.pixelOffset[1] = 1.0f / static_cast<float>(vp.height);
    }
    // ZBias counts steps of the depth format asked for, whatever GL allocated for it (a D16
    // buffer is kept at 24 bits), and moves every primitive nearer by that many. The program
    // takes it from the depth, not GL's polygon offset, whose unit is the allocated buffer's
    // step times a factor of the driver's choosing (two on the software rasteriser).
    if (facts.depthBits)
        u.pixelOffset[2] = static_cast<float>(static_cast<double>(R(RenderStateType::ZBias)) /
                                              (std::ldexp(1.0, static_cast<int>(facts.depthBits)) - 1.0));
    u.viewport[0] = static_cast<float>(vp.x);
    u.viewport[1] = static_cast<float>(vp.y);
    // Extents are clamped to at least 1, so the block never holds a zero width or height.
    u.viewport[2] = static_cast<float>(std::max(vp.width, 1u));
    u.viewport[3] = static_cast<float>(std::max(vp.height, 1u));
}

// Does not depend on the key. Every stage's bump and depth values are filled whether that stage
// samples or not.
void FfpBuilder::fragmentUniforms(const EngineState& st, FfpFragmentUniforms& u)
{
    auto R = [&](RenderStateType s) { return st.render(s); };
    std::memset(&u, 0, sizeof u);
    argbToFloat(R(RenderStateType::FogColor), u.fogColor);
    fogParams(st, u.fogParams);
    argbToFloat(R(RenderStateType::TextureFactor), u.textureFactor);
    stageUniforms(st, u);
    // Keeps only the low 8 bits of AlphaRef as a 0..255 float; for example, 0x180 becomes 128.
    u.alphaRef[0] = static_cast<float>(R(RenderStateType::AlphaRef) & 255u);
    std::memcpy(u.psConstant, st.psConst, sizeof u.psConstant);
}

} // namespace platform
