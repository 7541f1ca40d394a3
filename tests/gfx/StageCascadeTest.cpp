/*
 * Checks the device's fixed-function texture stage cascade against per-channel formulas computed
 * on the CPU. Each test binds solid or small textures and sets each stage's colour and alpha
 * operation and arguments through stage(). centre() then clears, draws a full-target rectangle in
 * the diffuse colour and reads back the middle pixel. Expected values are unpacked to floats,
 * combined, packed back to ARGB and compared with a per-channel tolerance in near() that absorbs
 * 8-bit rounding.
 */
#include "tests/support/GfxFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace platform;

namespace {

struct RGBA {
    float r, g, b, a;
};
// Splits a packed ARGB word into channels scaled to 0..1; for example 0xC0C08040 gives r 0.753, g
// 0.502, b 0.251 and a 0.753.
RGBA unpack(uint32_t c) { return {((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f, (c >> 24) / 255.0f}; }
uint32_t pack(RGBA c)
{
    // Clamps each channel to [0, 1] before rounding, so an expected modulate-2x result of 1.5
    // packs to 255 instead of wrapping, as the device saturates.
    auto q = [](float v) { return static_cast<uint32_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f)); };
    return (q(c.a) << 24) | (q(c.r) << 16) | (q(c.g) << 8) | q(c.b);
}
uint32_t floatBits(float f)
{
    // Float-valued stage states such as the bump matrix are passed as their IEEE bit pattern in a
    // uint32_t; memcpy copies the bits without a numeric conversion.
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

class CascadeTest : public GfxFixture {
protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        // Every test renders into a 16 x 16 A8R8G8B8 target with a D24S8 depth buffer; if creation
        // fails the test stops before any stage is set.
        ASSERT_TRUE(createDevice(16, 16, Format::A8R8G8B8, Format::D24S8));
    }
    // Sets a stage's colour pipe and alpha pipe together, each as one operation with two
    // arguments; other states of that stage are left as they were.
    void stage(uint32_t s, uint32_t op, uint32_t a1, uint32_t a2, uint32_t aop, uint32_t aa1, uint32_t aa2)
    {
        device->setTextureStageState(s, TextureStageStateType::ColorOp, op);
        device->setTextureStageState(s, TextureStageStateType::ColorArg1, a1);
        device->setTextureStageState(s, TextureStageStateType::ColorArg2, a2);
        device->setTextureStageState(s, TextureStageStateType::AlphaOp, aop);
        device->setTextureStageState(s, TextureStageStateType::AlphaArg1, aa1);
        device->setTextureStageState(s, TextureStageStateType::AlphaArg2, aa2);
    }
    uint32_t centre()
    {
        // Clearing to 0 and depth 1 first means each call sees only its own draw, so centre() can
        // be called again after each change of state.
        device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0, 1, 0);
        drawRect(0, 0, 16, 16, 0.5f, diffuse);
        // The middle pixel is read so the rectangle's edges and rasterisation rules play no part
        // in the result.
        return at(readBack(), 8, 8);
    }
    Texture* solid(uint32_t argb) { return makeTexture(1, 1, Format::A8R8G8B8, {argb}); }

    // Read by every centre() call; a test may change it before calling centre().
    uint32_t diffuse = 0xC0C08040u;
};

} // namespace

// One stage, every operation against the formula on (texture T, diffuse D, factor F).
TEST_F(CascadeTest, SingleStageOperations)
{
    const uint32_t T = 0x60A04020u, F = 0x40305070u;
    Texture* t = solid(T);
    device->setTexture(0, t);
    device->setRenderState(RenderStateType::TextureFactor, F);
    // The reference uses the same 8-bit inputs the device sees, so only rounding separates
    // expected from rendered values.
    const RGBA tt = unpack(T), d = unpack(diffuse);
    using Fn = std::function<float(float, float)>;
    struct Case {
        uint32_t op;
        Fn f; // on (arg1 = T, arg2 = D) per channel, alpha included
    } cases[] = {
        {TopSelectArg1, [](float a, float) { return a; }},
        {TopSelectArg2, [](float, float b) { return b; }},
        {TopModulate, [](float a, float b) { return a * b; }},
        {TopModulate2x, [](float a, float b) { return 2 * a * b; }},
        {TopModulate4x, [](float a, float b) { return 4 * a * b; }},
        {TopAdd, [](float a, float b) { return a + b; }},
        {TopAddSigned, [](float a, float b) { return a + b - 0.5f; }},
        {TopAddSigned2x, [](float a, float b) { return 2 * (a + b - 0.5f); }},
        {TopSubtract, [](float a, float b) { return a - b; }},
        {TopAddSmooth, [](float a, float b) { return a + b - a * b; }},
        {TopBlendDiffuseAlpha, [&](float a, float b) { return a * d.a + b * (1 - d.a); }},
        {TopBlendTextureAlpha, [&](float a, float b) { return a * tt.a + b * (1 - tt.a); }},
        {TopBlendFactorAlpha, [&](float a, float b) { return a * unpack(F).a + b * (1 - unpack(F).a); }},
        {TopBlendTextureAlphaPm, [&](float a, float b) { return a + b * (1 - tt.a); }},
        {TopBlendCurrentAlpha, [&](float a, float b) { return a * d.a + b * (1 - d.a); }},
    };
    for (const Case& c : cases) {
        // Colour and alpha use the same operation and arguments, so the alpha channel is checked
        // by the same formula as the colour channels.
        stage(0, c.op, TaTexture, TaDiffuse, c.op, TaTexture, TaDiffuse);
        // For example TopAdd on red: 0xA0/255 + 0xC0/255 = 0.627 + 0.753 = 1.38, which pack()
        // saturates to 255.
        const RGBA e{c.f(tt.r, d.r), c.f(tt.g, d.g), c.f(tt.b, d.b), c.f(tt.a, d.a)};
        EXPECT_TRUE(near(centre(), pack(e), 3)) << "op " << c.op;
    }
    // Colour-only combinations (alpha selects the texture).
    struct ColorCase {
        uint32_t op;
        std::function<float(float, float)> f;
    } colorCases[] = {
        {TopModulateAlphaAddColor, [&](float a, float b) { return a + tt.a * b; }},
        {TopModulateColorAddAlpha, [&](float a, float b) { return a * b + tt.a; }},
        {TopModulateInvAlphaAddColor, [&](float a, float b) { return a + (1 - tt.a) * b; }},
        {TopModulateInvColorAddAlpha, [&](float a, float b) { return (1 - a) * b + tt.a; }},
    };
    for (const ColorCase& c : colorCases) {
        // Alpha selects the texture so only the colour formula is under test, which is why the
        // expected alpha is the texture's.
        stage(0, c.op, TaTexture, TaDiffuse, TopSelectArg1, TaTexture, TaDiffuse);
        const RGBA e{c.f(tt.r, d.r), c.f(tt.g, d.g), c.f(tt.b, d.b), tt.a};
        EXPECT_TRUE(near(centre(), pack(e), 3)) << "op " << c.op;
    }
    // Three-argument operations take the current colour (here the diffuse) as their first input.
    stage(0, TopMultiplyAdd, TaTexture, TaDiffuse, TopMultiplyAdd, TaTexture, TaDiffuse);
    // The texture and diffuse arguments are multiplied and the diffuse, as current colour, is
    // added: d + t x d in each channel.
    EXPECT_TRUE(near(centre(), pack({d.r + tt.r * d.r, d.g + tt.g * d.g, d.b + tt.b * d.b, d.a + tt.a * d.a}), 3));
    stage(0, TopLerp, TaTexture, TaTFactor, TopLerp, TaTexture, TaTFactor);
    const RGBA f = unpack(F);
    // Lerp weights by the current colour, here the diffuse, per channel: texture x d + factor x (1
    // - d).
    EXPECT_TRUE(near(centre(), pack({tt.r * d.r + f.r * (1 - d.r), tt.g * d.g + f.g * (1 - d.g), tt.b * d.b + f.b * (1 - d.b),
                                     tt.a * d.a + f.a * (1 - d.a)}),
                     3));
    // Texture factor as an argument.
    stage(0, TopSelectArg1, TaTFactor, TaDiffuse, TopSelectArg1, TaTFactor, TaDiffuse);
    // Selecting the factor alone must return it to within one step per channel.
    EXPECT_TRUE(near(centre(), F, 1));
    t->release();
}

// In stage 0 the current colour is the diffuse, so there the blend by current alpha cannot be told
// from the blend by diffuse alpha; behind a stage that yields another alpha it can.
TEST_F(CascadeTest, BlendCurrentAlphaUsesThePreviousStage)
{
    const uint32_t T = 0x60A04020u, F = 0x40305070u;
    Texture* t = solid(T);
    device->setTexture(1, t);
    // The texture on stage 1 is read with coordinate set 0, the set the rectangle's coordinates
    // fill for stage 0.
    device->setTextureStageState(1, TextureStageStateType::TexCoordIndex, 0);
    device->setRenderState(RenderStateType::TextureFactor, F);
    // Stage 0 outputs the factor, whose alpha 0x40 differs from the diffuse alpha 0xC0, so a blend
    // by current alpha and one by diffuse alpha give different pixels.
    stage(0, TopSelectArg1, TaTFactor, TaDiffuse, TopSelectArg1, TaTFactor, TaDiffuse);
    // The alpha pipe passes the current alpha on, so the expected alpha is the factor's 0.251.
    stage(1, TopBlendCurrentAlpha, TaTexture, TaDiffuse, TopSelectArg1, TaCurrent, TaDiffuse);
    const RGBA tt = unpack(T), d = unpack(diffuse);
    const float ca = unpack(F).a; // 0x40, while the diffuse alpha is 0xC0
    auto blend = [&](float a, float b) { return a * ca + b * (1 - ca); };
    EXPECT_TRUE(near(centre(), pack({blend(tt.r, d.r), blend(tt.g, d.g), blend(tt.b, d.b), ca}), 3));
    device->setTexture(1, nullptr);
    t->release();
}

TEST_F(CascadeTest, UnboundStageReadsOpaqueWhite)
{
    stage(0, TopModulate, TaTexture, TaDiffuse, TopModulate, TaTexture, TaDiffuse);
    // No texture is bound, so a modulate that leaves the diffuse unchanged shows the missing
    // texture reads as 1 in every channel.
    EXPECT_TRUE(near(centre(), diffuse, 1));
}

TEST_F(CascadeTest, ModulateScalesSaturate)
{
    Texture* t = solid(0xFFFF8040u);
    device->setTexture(0, t);
    diffuse = 0xFFC08040u; // 0.75, 0.5, 0.25
    // 2x: red 2 x 1 x 0.753 = 1.51 saturates to 1, green 2 x 0.252 = 0.504, blue 2 x 0.063 =
    // 0.126; alpha selects the texture's 1.
    stage(0, TopModulate2x, TaTexture, TaDiffuse, TopSelectArg1, TaTexture, TaDiffuse);
    // 2 x (1 x .753, .502 x .502, .251 x .251)
    EXPECT_TRUE(near(centre(), pack({1.0f, 2 * 0.502f * 0.502f, 2 * 0.251f * 0.251f, 1.0f}), 2));
    stage(0, TopModulate4x, TaTexture, TaDiffuse, TopSelectArg1, TaTexture, TaDiffuse);
    // At 4x green 4 x 0.252 = 1.008 saturates too, while blue becomes 0.252.
    EXPECT_TRUE(near(centre(), pack({1.0f, 1.0f, 4 * 0.251f * 0.251f, 1.0f}), 2));
    t->release();
}

// The glow sum: four stages of current + current.a x texture give a x (t0 + t1 + t2 + t3).
TEST_F(CascadeTest, FourStageModulateAlphaAddColorSums)
{
    const uint32_t colors[4] = {0xFF200000u, 0xFF002000u, 0xFF000020u, 0xFF101010u};
    Texture* tex[4];
    for (int i = 0; i < 4; ++i) {
        tex[i] = solid(colors[i]);
        device->setTexture(i, tex[i]);
        // Each stage adds current alpha times its texture to the current colour; alpha selects
        // current, so the diffuse alpha carries through all four stages.
        stage(i, TopModulateAlphaAddColor, TaCurrent, TaTexture, TopSelectArg1, TaCurrent, TaCurrent);
    }
    // With no diffuse colour the sum starts at zero; each channel gets 0x20 from one texture and
    // 0x10 from the fourth, 0x30/255 scaled by a.
    diffuse = 0x80000000u; // a = 128/255, no colour
    const float a = 128.0f / 255.0f;
    const float r = (0x20 + 0x10) / 255.0f, g = (0x20 + 0x10) / 255.0f, b = (0x20 + 0x10) / 255.0f;
    EXPECT_TRUE(near(centre(), pack({a * r, a * g, a * b, a}), 2));
    for (Texture* t : tex)
        t->release();
}

TEST_F(CascadeTest, DisabledStageEndsTheCascadeAndAlphaPassesThrough)
{
    Texture* t = solid(0x40FF0000u);
    device->setTexture(0, t);
    device->setRenderState(RenderStateType::TextureFactor, 0xFF00FF00u);
    stage(0, TopSelectArg1, TaTexture, TaDiffuse, TopSelectArg1, TaTexture, TaDiffuse);
    // A disabled stage 1 ends the cascade, so stage 2's factor select must have no effect although
    // it is enabled.
    stage(1, TopDisable, TaTFactor, TaCurrent, TopDisable, TaTFactor, TaCurrent);
    stage(2, TopSelectArg1, TaTFactor, TaCurrent, TopSelectArg1, TaTFactor, TaCurrent);
    // The pixel is stage 0's output, the texture exactly.
    EXPECT_TRUE(near(centre(), 0x40FF0000u, 1));
    // Stage 1 changes the colour but not the alpha.
    stage(1, TopSelectArg1, TaTFactor, TaCurrent, TopDisable, TaTFactor, TaCurrent);
    // Stage 2 is disabled here so that it cannot overwrite stage 1's output.
    stage(2, TopDisable, TaTFactor, TaCurrent, TopDisable, TaTFactor, TaCurrent);
    EXPECT_TRUE(near(centre(), 0x4000FF00u, 1));
    t->release();
}

// Normal-map lighting: encoded normals against a light direction in the texture factor.
TEST_F(CascadeTest, DotProduct3)
{
    Texture* t = solid(0xFF8080FFu); // (0, 0, 1)
    device->setTexture(0, t);
    stage(0, TopDotProduct3, TaTexture, TaTFactor, TopSelectArg1, TaTexture, TaDiffuse);
    device->setRenderState(RenderStateType::TextureFactor, 0x008080FFu); // (0, 0, 1)
    // The result is 4 x the dot product of the offsets from 0.5: 4 x 0.5 x 0.5 = 1 in every
    // channel, alpha included.
    EXPECT_TRUE(near(centre(), 0xFFFFFFFFu, 2));
    device->setRenderState(RenderStateType::TextureFactor, 0x00FF8080u); // (1, 0, 0)
    // The 0x80 channels decode to 0.502 rather than 0.5, so perpendicular vectors leave a small
    // residue; the tolerance of 4 allows for it.
    EXPECT_TRUE(near(centre(), 0x00000000u, 4));
    // 45 degrees: 4 x 0.5 x 0.5 x cos45 ~ 0.707
    device->setRenderState(RenderStateType::TextureFactor, 0x00DA80DAu);
    // The z terms give 0.5 x (218/255 - 0.5) = 0.5 x 0.355 = 0.178, and 4 x 0.178 is about 0.71;
    // the 0x80 terms add almost nothing.
    const float v = 4 * ((128 / 255.0f - 0.5f) * (218 / 255.0f - 0.5f) * 2 + 0.5f * (218 / 255.0f - 0.5f));
    const uint32_t q = static_cast<uint32_t>(std::lround(v * 255));
    EXPECT_TRUE(near(centre(), (q << 24) | (q << 16) | (q << 8) | q, 3));
    t->release();
}

// A du/dv stage shifts the next stage's lookup by its matrix times (du, dv).
TEST_F(CascadeTest, BumpEnvMapShiftsTheNextStage)
{
    Texture* bump = nullptr;
    ASSERT_TRUE(succeeded(device->createTexture(1, 1, 1, 0, Format::V8U8, Pool::Managed, &bump)));
    LockedRect lr{};
    bump->lockRect(0, &lr, nullptr, 0);
    static_cast<int8_t*>(lr.bits)[0] = 64; // du = 0.5
    static_cast<int8_t*>(lr.bits)[1] = 0;  // dv = 0
    bump->unlockRect(0);
    Texture* env = makeTexture(2, 1, Format::A8R8G8B8, {0xFFFF0000u, 0xFF00FF00u});
    device->setTexture(0, bump);
    device->setTexture(1, env);
    // Stage 0 only shifts stage 1's lookup by the bump texel; stage 1 selects its texture, so the
    // pixel shows which env texel was reached.
    stage(0, TopBumpEnvMap, TaTexture, TaCurrent, TopSelectArg1, TaDiffuse, TaCurrent);
    stage(1, TopSelectArg1, TaTexture, TaCurrent, TopSelectArg1, TaTexture, TaCurrent);
    device->setTextureStageState(1, TextureStageStateType::TexCoordIndex, 0);
    device->setTextureStageState(1, TextureStageStateType::MinFilter, FilterPoint);
    device->setTextureStageState(1, TextureStageStateType::MagFilter, FilterPoint);
    // Point filtering and clamping in U make each lookup return one texel unchanged, which is why
    // these checks compare exactly.
    device->setTextureStageState(1, TextureStageStateType::AddressU, AddressClamp);
    // The same value goes on both diagonal entries, so with du 0.5 the u shift is 0, 0.5 or -0.5.
    auto sampleAt = [&](float m00) {
        device->setTextureStageState(0, TextureStageStateType::BumpEnvMat00, floatBits(m00));
        device->setTextureStageState(0, TextureStageStateType::BumpEnvMat11, floatBits(m00));
        device->clear(0, nullptr, ClearTarget, 0, 1, 0);
        drawRect(0, 0, 16, 16, 0.5f, 0xFFFFFFFFu, 0.25f, 0.5f, 0.25f, 0.5f);
        return at(readBack(), 8, 8);
    };
    EXPECT_EQ(sampleAt(0.0f), 0xFFFF0000u); // u = 0.25: left texel
    EXPECT_EQ(sampleAt(1.0f), 0xFF00FF00u); // u = 0.25 + 0.5: right texel
    EXPECT_EQ(sampleAt(-1.0f), 0xFFFF0000u); // clamped left
    bump->release();
    env->release();
}

// The luminance variant also scales the next stage's colour by the bump texel's luminance.
TEST_F(CascadeTest, BumpEnvMapLuminanceScalesTheNextStage)
{
    Texture* bump = nullptr;
    ASSERT_TRUE(succeeded(device->createTexture(1, 1, 1, 0, Format::X8L8V8U8, Pool::Managed, &bump)));
    LockedRect lr{};
    bump->lockRect(0, &lr, nullptr, 0);
    uint8_t* p = static_cast<uint8_t*>(lr.bits);
    p[0] = 0;   // du
    p[1] = 0;   // dv
    // 128/255 = 0.502; with scale 1 and offset 0, the white env texel becomes 0x80 in each colour
    // channel.
    p[2] = 128; // luminance ~0.5
    p[3] = 0;
    bump->unlockRect(0);
    Texture* env = solid(0xFFFFFFFFu);
    device->setTexture(0, bump);
    device->setTexture(1, env);
    stage(0, TopBumpEnvMapLuminance, TaTexture, TaCurrent, TopSelectArg1, TaDiffuse, TaCurrent);
    stage(1, TopSelectArg1, TaTexture, TaCurrent, TopSelectArg1, TaTexture, TaCurrent);
    device->setTextureStageState(1, TextureStageStateType::TexCoordIndex, 0);
    // Luminance scale and offset are float states passed by their bit pattern, like the matrix.
    device->setTextureStageState(0, TextureStageStateType::BumpEnvLScale, floatBits(1.0f));
    device->setTextureStageState(0, TextureStageStateType::BumpEnvLOffset, floatBits(0.0f));
    EXPECT_TRUE(near(centre(), 0xFF808080u, 2));
    // An offset of 0.25 raises the factor to 0.752, about 0xC0; alpha stays 0xFF from the env
    // texel.
    device->setTextureStageState(0, TextureStageStateType::BumpEnvLOffset, floatBits(0.25f));
    EXPECT_TRUE(near(centre(), 0xFFC0C0C0u, 2));
    bump->release();
    env->release();
}

// Argument modifiers: the complement, the alpha replicated, and both; a modified texture argument
// still reads its texture.
TEST_F(CascadeTest, ArgumentModifiers)
{
    const uint32_t T = 0x60A04020u;
    Texture* t = solid(T);
    device->setTexture(0, t);
    const RGBA tt = unpack(T), d = unpack(diffuse);
    // Mirror the modifiers: TaComplement gives 1 - x and TaAlphaReplicate copies alpha into every
    // channel.
    auto inv = [](RGBA c) { return RGBA{1 - c.r, 1 - c.g, 1 - c.b, 1 - c.a}; };
    auto alpha = [](RGBA c) { return RGBA{c.a, c.a, c.a, c.a}; };
    struct Case {
        uint32_t colorArg, alphaArg;
        RGBA color, alpha; // what the colour and the alpha pipe select
    } cases[] = {
        {TaTexture | TaComplement, TaTexture | TaComplement, inv(tt), inv(tt)},
        {TaTexture | TaAlphaReplicate, TaTexture, alpha(tt), tt},
        {TaTexture | TaComplement | TaAlphaReplicate, TaTexture | TaAlphaReplicate, inv(alpha(tt)), tt},
        {TaDiffuse | TaComplement, TaDiffuse | TaComplement, inv(d), inv(d)},
        {TaDiffuse | TaAlphaReplicate, TaDiffuse, alpha(d), d},
    };
    for (const Case& c : cases) {
        // Alpha is taken from the alpha pipe's selection; replicating alpha there changes nothing,
        // so those cases expect the plain texture alpha.
        stage(0, TopSelectArg1, c.colorArg, TaCurrent, TopSelectArg1, c.alphaArg, TaCurrent);
        EXPECT_TRUE(near(centre(), pack({c.color.r, c.color.g, c.color.b, c.alpha.a}), 1))
            << "arguments " << c.colorArg << ", " << c.alphaArg;
    }
    // As the second argument of a modulation: texture times one minus the diffuse alpha.
    stage(0, TopModulate, TaTexture, TaDiffuse | TaComplement | TaAlphaReplicate, TopSelectArg1, TaTexture, TaCurrent);
    // Replicate then complement gives 1 - diffuse alpha = 1 - 0.753 = 0.247, which scales each
    // texture colour channel.
    const float k = 1 - d.a;
    EXPECT_TRUE(near(centre(), pack({tt.r * k, tt.g * k, tt.b * k, tt.a}), 2));
    // The texture is unbound from stage 0 before it is released.
    device->setTexture(0, nullptr);
    t->release();
}
