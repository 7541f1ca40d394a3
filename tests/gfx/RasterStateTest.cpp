#include "tests/support/GfxFixture.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

struct CV {
    float x, y, z;
    uint32_t c;
};
constexpr uint32_t kColorFvf = fvf::Xyz | fvf::Diffuse;

uint8_t ch(uint32_t c, int shift) { return static_cast<uint8_t>((c >> shift) & 255); }

// Expected byte from a per-channel formula on 0..1 values.
template <class F>
uint32_t combine(uint32_t s, uint32_t d, F f)
{
    uint32_t out = 0xFF000000u;
    const float sa = ch(s, 24) / 255.0f;
    for (int shift = 0; shift < 24; shift += 8) {
        float v = f(ch(s, shift) / 255.0f, ch(d, shift) / 255.0f, sa);
        v = std::min(1.0f, std::max(0.0f, v));
        out |= static_cast<uint32_t>(std::lround(v * 255.0f)) << shift;
    }
    return out;
}

class RasterTest : public GfxFixture {
protected:
    // Stage 0 passes the vertex colour and alpha.
    void diffuseOnly()
    {
        device->setTextureStageState(0, TextureStageStateType::ColorOp, TopSelectArg1);
        device->setTextureStageState(0, TextureStageStateType::ColorArg1, TaDiffuse);
        device->setTextureStageState(0, TextureStageStateType::AlphaOp, TopSelectArg1);
        device->setTextureStageState(0, TextureStageStateType::AlphaArg1, TaDiffuse);
    }
    // Triangle in pixel coordinates.
    void tri(float x0, float y0, float x1, float y1, float x2, float y2, uint32_t c0, uint32_t c1, uint32_t c2,
             float z = 0.5f)
    {
        auto nx = [&](float x) { return (x - 0.5f) / m_width * 2.0f - 1.0f; };
        auto ny = [&](float y) { return 1.0f - (y - 0.5f) / m_height * 2.0f; };
        CV v[3] = {{nx(x0), ny(y0), z, c0}, {nx(x1), ny(y1), z, c1}, {nx(x2), ny(y2), z, c2}};
        draw(PrimitiveType::TriangleList, v, 3, sizeof(CV), kColorFvf, {0, 1, 2});
    }
    void clear(uint32_t c = 0xFF000000u, float z = 1.0f, uint32_t stencil = 0)
    {
        device->clear(0, nullptr, ClearTarget | ClearZBuffer | ClearStencil, c, z, stencil);
    }
    void rs(RenderStateType s, uint32_t v) { device->setRenderState(s, v); }
};

} // namespace

// The winding is judged on the screen (y down) although GL stores rows the other way up.
TEST_F(RasterTest, CullModesRemoveTheScreenWinding)
{
    diffuseOnly();
    struct Case {
        uint32_t cull;
        bool clockwiseVisible, counterVisible;
    } cases[] = {{CullNone, true, true}, {CullCcw, true, false}, {CullCw, false, true}};
    for (const Case& c : cases) {
        clear();
        rs(RenderStateType::CullMode, c.cull);
        // Left: top-left, top-right, bottom-left is clockwise on screen. Right: reversed.
        tri(2, 2, 30, 2, 2, 40, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u);
        tri(34, 2, 34, 40, 62, 2, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u);
        auto px = readBack();
        EXPECT_EQ(at(px, 6, 6) == 0xFFFF0000u, c.clockwiseVisible) << "cull " << c.cull;
        EXPECT_EQ(at(px, 38, 6) == 0xFF00FF00u, c.counterVisible) << "cull " << c.cull;
    }
}

TEST_F(RasterTest, DepthFunctionAndWrite)
{
    diffuseOnly();
    struct Case {
        uint32_t func;
        uint32_t zwrite;
        uint32_t expectCentre;
    } cases[] = {
        {CmpLessEqual, 1, 0xFFFF0000u}, // far green fails against near red
        {CmpAlways, 1, 0xFF00FF00u},
        {CmpGreater, 1, 0xFF00FF00u},
    };
    for (const Case& c : cases) {
        clear();
        rs(RenderStateType::ZFunc, CmpLessEqual);
        rs(RenderStateType::ZWriteEnable, c.zwrite);
        drawRect(0, 0, 64, 48, 0.3f, 0xFFFF0000u);
        rs(RenderStateType::ZFunc, c.func);
        drawRect(16, 16, 48, 32, 0.6f, 0xFF00FF00u);
        auto px = readBack();
        EXPECT_TRUE(near(at(px, 32, 24), c.expectCentre)) << "func " << c.func;
    }
    // Without depth writes the first rectangle leaves the far value, so the second passes.
    clear();
    rs(RenderStateType::ZFunc, CmpLessEqual);
    rs(RenderStateType::ZWriteEnable, 0);
    drawRect(0, 0, 64, 48, 0.3f, 0xFFFF0000u);
    rs(RenderStateType::ZWriteEnable, 1);
    drawRect(16, 16, 48, 32, 0.6f, 0xFF00FF00u);
    EXPECT_TRUE(near(at(readBack(), 32, 24), 0xFF00FF00u));
}

TEST_F(RasterTest, BlendPairsFollowTheirFormulas)
{
    diffuseOnly();
    const uint32_t d = 0xFF6090C0u, s = 0x80C06030u;
    struct Case {
        uint32_t src, dst, op;
        uint32_t expect;
    } cases[] = {
        {BlendOne, BlendOne, BlendOpAdd, combine(s, d, [](float a, float b, float) { return a + b; })},
        {BlendZero, BlendSrcColor, BlendOpAdd, combine(s, d, [](float a, float b, float) { return a * b; })},
        {BlendSrcAlpha, BlendInvSrcAlpha, BlendOpAdd,
         combine(s, d, [](float a, float b, float al) { return a * al + b * (1 - al); })},
        {BlendDestColor, BlendSrcColor, BlendOpAdd, combine(s, d, [](float a, float b, float) { return 2 * a * b; })},
        {BlendOne, BlendOne, BlendOpRevSubtract, combine(s, d, [](float a, float b, float) { return b - a; })},
        {BlendOne, BlendOne, BlendOpSubtract, combine(s, d, [](float a, float b, float) { return a - b; })},
        {BlendBothSrcAlpha, BlendZero, BlendOpAdd,
         combine(s, d, [](float a, float b, float al) { return a * al + b * (1 - al); })},
        // Minimum and maximum take no factors.
        {BlendSrcAlpha, BlendZero, BlendOpMin, combine(s, d, [](float a, float b, float) { return a < b ? a : b; })},
        {BlendZero, BlendInvSrcAlpha, BlendOpMax, combine(s, d, [](float a, float b, float) { return a > b ? a : b; })},
    };
    for (const Case& c : cases) {
        clear(d);
        rs(RenderStateType::AlphaBlendEnable, 1);
        rs(RenderStateType::SrcBlend, c.src);
        rs(RenderStateType::DestBlend, c.dst);
        rs(RenderStateType::BlendOp, c.op);
        drawRect(0, 0, 64, 48, 0.5f, s);
        EXPECT_TRUE(near(at(readBack(), 10, 10), c.expect)) << "blend " << c.src << "/" << c.dst << " op " << c.op;
    }
}

TEST_F(RasterTest, AlphaTestUsesExactEightBitReferences)
{
    diffuseOnly();
    struct Case {
        uint32_t func, ref;
        bool drawn;
    } cases[] = {
        {CmpGreater, 127, true}, {CmpGreater, 128, false}, {CmpGreater, 129, false},
        {CmpLessEqual, 127, false}, {CmpLessEqual, 128, true}, {CmpLessEqual, 129, true},
        {CmpEqual, 128, true}, {CmpNotEqual, 128, false},
    };
    for (const Case& c : cases) {
        clear();
        rs(RenderStateType::AlphaTestEnable, 1);
        rs(RenderStateType::AlphaFunc, c.func);
        rs(RenderStateType::AlphaRef, c.ref);
        drawRect(0, 0, 64, 48, 0.5f, 0x80FFFFFFu); // alpha 128
        EXPECT_EQ(at(readBack(), 5, 5) == 0xFFFFFFFFu, c.drawn) << "func " << c.func << " ref " << c.ref;
    }
}

// Shadow-volume counting: increments and decrements wrap; the darkening pass tests 129 <= value.
TEST_F(RasterTest, StencilCountsWrapAndCompare)
{
    diffuseOnly();
    auto count = [&](uint32_t clearValue, uint32_t op, int passes) {
        clear(0xFF000000u, 1.0f, clearValue);
        rs(RenderStateType::StencilEnable, 1);
        rs(RenderStateType::StencilFunc, CmpAlways);
        rs(RenderStateType::StencilPass, op);
        rs(RenderStateType::ColorWriteEnable, 0);
        rs(RenderStateType::ZWriteEnable, 0);
        for (int i = 0; i < passes; ++i)
            drawRect(0, 0, 32, 48, 0.5f, 0xFFFFFFFFu);
        rs(RenderStateType::ColorWriteEnable, 15);
        rs(RenderStateType::StencilPass, StencilOpKeep);
    };
    auto probe = [&](uint32_t func, uint32_t ref) {
        rs(RenderStateType::StencilFunc, func);
        rs(RenderStateType::StencilRef, ref);
        drawRect(0, 0, 64, 48, 0.5f, 0xFFFFFFFFu);
        return readBack();
    };
    count(128, StencilOpIncr, 2);
    auto px = probe(CmpEqual, 130);
    EXPECT_EQ(at(px, 5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(at(px, 40, 5), 0xFF000000u);

    count(0, StencilOpDecr, 1);
    EXPECT_EQ(at(probe(CmpEqual, 255), 5, 5), 0xFFFFFFFFu) << "DECR wraps 0 to 255";
    count(0, StencilOpDecrSat, 1);
    EXPECT_EQ(at(probe(CmpEqual, 0), 5, 5), 0xFFFFFFFFu) << "DECRSAT stays at 0";
    count(255, StencilOpIncr, 1);
    EXPECT_EQ(at(probe(CmpEqual, 0), 5, 5), 0xFFFFFFFFu) << "INCR wraps 255 to 0";

    count(128, StencilOpIncr, 1); // 129 on the left, 128 on the right
    px = probe(CmpLessEqual, 129);
    EXPECT_EQ(at(px, 5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(at(px, 40, 5), 0xFF000000u);

    count(128, StencilOpReplace, 1);
    rs(RenderStateType::StencilRef, 64);
    rs(RenderStateType::StencilPass, StencilOpReplace);
    rs(RenderStateType::ColorWriteEnable, 0);
    drawRect(0, 0, 32, 48, 0.5f, 0xFFFFFFFFu);
    rs(RenderStateType::ColorWriteEnable, 15);
    rs(RenderStateType::StencilPass, StencilOpKeep);
    px = probe(CmpEqual, 64);
    EXPECT_EQ(at(px, 5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(at(px, 40, 5), 0xFF000000u);
}

// Clip planes are in world space: the world matrix halves y, the plane keeps world y >= 0.5.
TEST_F(RasterTest, ClipPlaneIsInWorldSpace)
{
    diffuseOnly();
    clear();
    Matrix world = Matrix::identity();
    world.m[1][1] = 0.5f;
    const float plane[4] = {0, 1, 0, -0.5f};
    device->setClipPlane(0, plane);
    rs(RenderStateType::ClipPlaneEnable, 1);
    CV v[4] = {{-1, 2, 0.5f, 0xFFFFFFFFu}, {1, 2, 0.5f, 0xFFFFFFFFu}, {1, -2, 0.5f, 0xFFFFFFFFu}, {-1, -2, 0.5f, 0xFFFFFFFFu}};
    device->setTransform(transformWorld(0), &world);
    draw(PrimitiveType::TriangleList, v, 4, sizeof(CV), kColorFvf, {0, 1, 2, 0, 2, 3});
    auto px = readBack();
    // World y >= 0.5 is the top quarter: rows 0..11 of 48.
    EXPECT_EQ(at(px, 32, 5), 0xFFFFFFFFu);
    EXPECT_EQ(at(px, 32, 10), 0xFFFFFFFFu);
    EXPECT_EQ(at(px, 32, 13), 0xFF000000u);
    EXPECT_EQ(at(px, 32, 30), 0xFF000000u);
}

TEST_F(RasterTest, WireframeLeavesTheInside)
{
    diffuseOnly();
    clear();
    rs(RenderStateType::FillMode, FillWireframe);
    drawRect(8, 8, 56, 40, 0.5f, 0xFFFFFFFFu);
    auto px = readBack();
    EXPECT_EQ(at(px, 20, 30), 0xFF000000u);
    const auto lit = std::count(px.begin(), px.end(), 0xFFFFFFFFu);
    EXPECT_GT(lit, 100);
    EXPECT_LT(lit, 400);
}

TEST_F(RasterTest, FlatShadingTakesTheFirstVertex)
{
    diffuseOnly();
    for (uint32_t mode : {ShadeFlat, ShadeGouraud}) {
        clear();
        rs(RenderStateType::ShadeMode, mode);
        tri(0, 0, 64, 0, 0, 48, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu);
        const uint32_t c = at(readBack(), 16, 12);
        if (mode == ShadeFlat)
            EXPECT_EQ(c, 0xFFFF0000u);
        else // barycentric (0.5, 0.25, 0.25) near that pixel
            EXPECT_TRUE(near(c, 0xFF804040u, 12));
    }
}

TEST_F(RasterTest, ColorMaskStillWritesDepth)
{
    diffuseOnly();
    clear(0xFF102030u);
    rs(RenderStateType::ColorWriteEnable, 0);
    drawRect(0, 0, 32, 48, 0.2f, 0xFFFFFFFFu);
    rs(RenderStateType::ColorWriteEnable, ColorWriteRed | ColorWriteGreen | ColorWriteBlue | ColorWriteAlpha);
    drawRect(0, 0, 64, 48, 0.5f, 0xFF00FF00u);
    auto px = readBack();
    EXPECT_EQ(at(px, 10, 10), 0xFF102030u);
    EXPECT_EQ(at(px, 50, 10), 0xFF00FF00u);
    // A partial mask keeps the other channels.
    clear(0xFF102030u);
    rs(RenderStateType::ColorWriteEnable, ColorWriteRed);
    drawRect(0, 0, 64, 48, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(at(readBack(), 10, 10), 0xFFFF2030u);
}

// Clear works whatever the write masks are, and only inside the view port.
TEST_F(RasterTest, ClearIgnoresWriteMasksAndKeepsToTheViewport)
{
    diffuseOnly();
    rs(RenderStateType::ZWriteEnable, 0);
    rs(RenderStateType::ColorWriteEnable, 0);
    drawRect(0, 0, 1, 1, 0.5f, 0xFFFFFFFFu); // the masks reach GL
    clear(0xFF204060u, 0.25f);
    rs(RenderStateType::ColorWriteEnable, 15);
    rs(RenderStateType::ZFunc, CmpLess);
    drawRect(0, 0, 64, 48, 0.5f, 0xFFFFFFFFu); // behind the cleared depth 0.25
    EXPECT_EQ(at(readBack(), 20, 20), 0xFF204060u);

    Viewport vp{16, 8, 16, 16, 0, 1};
    device->setViewport(&vp);
    device->clear(0, nullptr, ClearTarget, 0xFFFF0000u, 1, 0);
    auto px = readBack();
    EXPECT_EQ(at(px, 20, 10), 0xFFFF0000u);
    EXPECT_EQ(at(px, 10, 10), 0xFF204060u);
    EXPECT_EQ(at(px, 20, 30), 0xFF204060u);
}

// A D16 depth buffer (the engine's without stencil) keeps a surface one unit in front of
// another apart far from the camera, as Part10's hole punch lies before the box face it opens:
// with the engine's near plane at 0.25 and far at 5500 a 16-bit step is a unit at about 130
// units and five at 300. Each pair slants from one distance to the other across the frame, so
// the depths pass through every rounding; the far surface, drawn second with LESSEQUAL, must
// fail everywhere (in 16 bits it tied and came through in bands).
TEST_F(RasterTest, D16KeepsSurfacesAUnitApartFarOff)
{
    ASSERT_TRUE(createDevice(64, 48, Format::X8R8G8B8, Format::D16));
    diffuseOnly();
    const float nearPlane = 0.25f, farPlane = 5500.0f;
    const auto depthAt = [&](float distance) { return farPlane / (farPlane - nearPlane) * (1.0f - nearPlane / distance); };
    const struct {
        float from, to;
    } spans[] = {{60.0f, 130.0f}, {130.0f, 300.0f}, {300.0f, 600.0f}};
    for (const auto& span : spans) {
        SCOPED_TRACE(span.from);
        clear();
        rs(RenderStateType::ZFunc, CmpLessEqual);
        rs(RenderStateType::ZWriteEnable, 1);
        const auto slant = [&](float nearer, uint32_t color) {
            const float z0 = depthAt(span.from - nearer), z1 = depthAt(span.to - nearer);
            CV v[4] = {{-1.0f, 1.0f, z0, color}, {1.0f, 1.0f, z1, color}, {1.0f, -1.0f, z1, color}, {-1.0f, -1.0f, z0, color}};
            draw(PrimitiveType::TriangleList, v, 4, sizeof(CV), kColorFvf, {0, 1, 2, 0, 2, 3});
        };
        slant(1.0f, 0xFF000000u);
        slant(0.0f, 0xFFFF0000u);
        const std::vector<uint32_t> px = readBack();
        EXPECT_EQ(std::count(px.begin(), px.end(), 0xFFFF0000u), 0);
    }
}

// The plain GL 3.3 path (no clip control) keeps depth 0..1 in the generated programs.
TEST_F(RasterTest, DepthWithoutClipControl)
{
    gfx->profile().clipControl = false;
    ASSERT_TRUE(createDevice(64, 48));
    diffuseOnly();
    for (uint32_t control : {0u, 1u}) {
        if (control) {
            gfx->profile().clipControl = true;
            ASSERT_TRUE(createDevice(64, 48));
            diffuseOnly();
        }
        clear(0xFF000000u, 0.5f);
        rs(RenderStateType::ZFunc, CmpLess);
        drawRect(0, 0, 32, 48, 0.45f, 0xFFFF0000u); // nearer than the cleared 0.5
        drawRect(32, 0, 64, 48, 0.55f, 0xFFFF0000u); // farther
        auto px = readBack();
        EXPECT_EQ(at(px, 10, 10), 0xFFFF0000u) << "clip control " << control;
        EXPECT_EQ(at(px, 50, 10), 0xFF000000u) << "clip control " << control;
    }
}

// ZBias counts steps of the depth format asked for, whatever GL allocated (a D16 buffer is kept
// at 24 bits, where GL's own polygon offset would count 256 times finer steps, and the software
// rasteriser two of them a unit). A rectangle k steps behind a drawn one comes through with a
// bias of k + 1 and stays hidden with k - 1, with GL's depth 0..1 and with the remapped -1..1.
TEST_F(RasterTest, DepthBiasCountsStepsOfTheFormatAskedFor)
{
    const int k = 4;
    const struct {
        uint32_t bias;
        bool comesThrough;
    } biases[] = {{0, false}, {k - 1, false}, {k + 1, true}};
    for (bool clipControl : {true, false}) {
        for (Format format : {Format::D16, Format::D24X8, Format::D24S8}) {
            gfx->profile().clipControl = clipControl;
            ASSERT_TRUE(createDevice(64, 48, Format::X8R8G8B8, format));
            diffuseOnly();
            const double step = 1.0 / (std::ldexp(1.0, static_cast<int>(depthBits(format))) - 1.0);
            for (const auto& b : biases) {
                clear();
                rs(RenderStateType::ZFunc, CmpLess);
                rs(RenderStateType::ZBias, 0);
                drawRect(0, 0, 64, 48, 0.25f, 0xFFFF0000u);
                rs(RenderStateType::ZBias, b.bias);
                drawRect(16, 16, 48, 32, static_cast<float>(0.25 + k * step), 0xFF00FF00u);
                EXPECT_EQ(at(readBack(), 32, 24), b.comesThrough ? 0xFF00FF00u : 0xFFFF0000u)
                    << "clip control " << clipControl << ", depth bits " << depthBits(format) << ", bias " << b.bias;
            }
        }
    }
}
