#include "tests/support/GfxFixture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace platform;

namespace {

uint32_t bits(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

struct CV {
    float x, y, z;
    uint32_t c;
};

class ExtrasTest : public GfxFixture {
protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        diffuseOnly();
    }
    // A full-screen quad at camera depth z under a perspective projection (near 1, far 100).
    uint32_t quadAt(float z, uint32_t color)
    {
        Matrix proj{};
        proj.m[0][0] = proj.m[1][1] = 1;
        proj.m[2][2] = 100.0f / 99.0f;
        proj.m[2][3] = 1;
        proj.m[3][2] = -100.0f / 99.0f;
        device->setTransform(TransformProjection, &proj);
        CV v[4] = {{-z, z, z, color}, {z, z, z, color}, {z, -z, z, color}, {-z, -z, z, color}};
        device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF000000u, 1, 0);
        draw(PrimitiveType::TriangleList, v, 4, sizeof(CV), fvf::Xyz | fvf::Diffuse, {0, 1, 2, 0, 2, 3});
        return at(readBack(), 32, 24);
    }
};

// A quad over the whole target whose camera depth runs from 0 at the left edge to 1 at the right
// (identity transforms): column x of the 64 is at depth x / 64.
class TableFogTest : public ExtrasTest {
protected:
    std::vector<uint32_t> depthRamp(uint32_t color)
    {
        CV v[4] = {{-1, 1, 0, color}, {1, 1, 1, color}, {1, -1, 1, color}, {-1, -1, 0, color}};
        device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF000000u, 1, 0);
        draw(PrimitiveType::TriangleList, v, 4, sizeof(CV), fvf::Xyz | fvf::Diffuse, {0, 1, 2, 0, 2, 3});
        return readBack();
    }
};

uint32_t mixColor(uint32_t fog, uint32_t c, float f)
{
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) {
        const float v = ((c >> s) & 255) * f + ((fog >> s) & 255) * (1 - f);
        out |= static_cast<uint32_t>(std::lround(v)) << s;
    }
    return out;
}

} // namespace

// Vertex fog from camera-space depth: linear, exp and exp2; range fog uses the distance.
TEST_F(ExtrasTest, VertexFogModes)
{
    const uint32_t fog = 0xFF4080C0u, c = 0xFFFFFFFFu;
    device->setRenderState(RenderStateType::FogEnable, 1);
    device->setRenderState(RenderStateType::FogColor, fog);
    device->setRenderState(RenderStateType::FogVertexMode, FogLinear);
    device->setRenderState(RenderStateType::FogStart, bits(2.0f));
    device->setRenderState(RenderStateType::FogEnd, bits(12.0f));
    EXPECT_TRUE(near(quadAt(5, c), mixColor(fog, c, (12 - 5) / 10.0f), 2));
    EXPECT_TRUE(near(quadAt(20, c), fog, 1));
    device->setRenderState(RenderStateType::FogVertexMode, FogExp);
    device->setRenderState(RenderStateType::FogDensity, bits(0.1f));
    EXPECT_TRUE(near(quadAt(5, c), mixColor(fog, c, std::exp(-0.5f)), 2));
    device->setRenderState(RenderStateType::FogVertexMode, FogExp2);
    EXPECT_TRUE(near(quadAt(5, c), mixColor(fog, c, std::exp(-0.25f)), 2));
    // Range fog: every corner of the quad at depth 5 is sqrt(75) away.
    device->setRenderState(RenderStateType::FogVertexMode, FogLinear);
    device->setRenderState(RenderStateType::RangeFogEnable, 1);
    EXPECT_TRUE(near(quadAt(5, c), mixColor(fog, c, (12 - std::sqrt(75.0f)) / 10.0f), 2));
    device->setRenderState(RenderStateType::FogEnable, 0);
    EXPECT_TRUE(near(quadAt(5, c), c, 0));
}

// Specular from the vertex is added after the cascade when enabled.
TEST_F(ExtrasTest, SpecularAddsAfterTheCascade)
{
    struct SV {
        float x, y, z;
        uint32_t d, s;
    } v[4] = {{-1, 1, 0.5f, 0xFF404040u, 0xFF102030u}, {1, 1, 0.5f, 0xFF404040u, 0xFF102030u},
              {1, -1, 0.5f, 0xFF404040u, 0xFF102030u}, {-1, -1, 0.5f, 0xFF404040u, 0xFF102030u}};
    for (uint32_t on : {0u, 1u}) {
        device->setRenderState(RenderStateType::SpecularEnable, on);
        device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0, 1, 0);
        draw(PrimitiveType::TriangleList, v, 4, sizeof(SV), fvf::Xyz | fvf::Diffuse | fvf::Specular, {0, 1, 2, 0, 2, 3});
        EXPECT_EQ(at(readBack(), 10, 10), on ? 0xFF506070u : 0xFF404040u);
    }
}

// Transformed vertices are screen positions in pixels.
TEST_F(ExtrasTest, TransformedVerticesArePixels)
{
    struct RV {
        float x, y, z, rhw;
        uint32_t c;
    } v[4] = {{9.5f, 9.5f, 0.5f, 1, 0xFFFF00FFu}, {19.5f, 9.5f, 0.5f, 1, 0xFFFF00FFu},
              {19.5f, 19.5f, 0.5f, 1, 0xFFFF00FFu}, {9.5f, 19.5f, 0.5f, 1, 0xFFFF00FFu}};
    device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0, 1, 0);
    draw(PrimitiveType::TriangleList, v, 4, sizeof(RV), fvf::XyzRhw | fvf::Diffuse, {0, 1, 2, 0, 2, 3});
    auto px = readBack();
    EXPECT_EQ(at(px, 10, 10), 0xFFFF00FFu);
    EXPECT_EQ(at(px, 19, 19), 0xFFFF00FFu);
    EXPECT_EQ(at(px, 9, 9), 0xFF000000u);
    EXPECT_EQ(at(px, 20, 20), 0xFF000000u);
}

// A cube face can be a render target and is then sampled through the cube.
TEST_F(ExtrasTest, CubeFaceRenderTarget)
{
    CubeTexture* cube = nullptr;
    ASSERT_TRUE(succeeded(device->createCubeTexture(8, 1, UsageRenderTarget, Format::X8R8G8B8, Pool::Default, &cube)));
    Surface* back = nullptr;
    Surface* backDepth = nullptr;
    device->getRenderTarget(&back);
    device->getDepthStencilSurface(&backDepth);
    for (uint32_t f = 0; f < 6; ++f) {
        Surface* face = nullptr;
        cube->getCubeMapSurface(static_cast<CubeFace>(f), 0, &face);
        ASSERT_TRUE(succeeded(device->setRenderTarget(face, nullptr)));
        device->clear(0, nullptr, ClearTarget, 0xFF000000u | (f * 0x20 + 0x10) << 16, 1, 0);
        face->release();
    }
    device->setRenderTarget(back, backDepth);
    device->setTexture(0, cube);
    device->setTextureStageState(0, TextureStageStateType::ColorArg1, TaTexture);
    device->setTextureStageState(0, TextureStageStateType::TexCoordIndex, TciCameraSpaceNormal);
    struct NV {
        float x, y, z, nx, ny, nz;
    };
    const float dirs[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (uint32_t f = 0; f < 6; ++f) {
        const float* d = dirs[f];
        NV v[3] = {{-1, 1, 0.5f, d[0], d[1], d[2]}, {3, 1, 0.5f, d[0], d[1], d[2]}, {-1, -3, 0.5f, d[0], d[1], d[2]}};
        device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0, 1, 0);
        draw(PrimitiveType::TriangleList, v, 3, sizeof(NV), fvf::Xyz | fvf::Normal, {0, 1, 2});
        EXPECT_EQ(at(readBack(), 32, 24), 0xFF000000u | (f * 0x20 + 0x10) << 16) << "face " << f;
    }
    device->setTexture(0, nullptr);
    back->release();
    backDepth->release();
    cube->release();
}

// A device on a window: present copies the frame to it and keeps it for read-back.
TEST_F(ExtrasTest, PresentIntoAWindow)
{
    destroyDevice();
    SDL_Window* window = SDL_CreateWindow("gfx test", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    PresentParameters pp{};
    pp.backBufferFormat = Format::X8R8G8B8;
    pp.windowed = true; // size 0: the window's
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = Format::D16;
    ASSERT_TRUE(succeeded(gfx->createDevice(0, DeviceType::Hal, window, CreateHardwareVertexProcessing, &pp, &device)));
    EXPECT_FALSE(device->isHeadless());
    EXPECT_EQ(pp.backBufferWidth, 32u);
    m_width = m_height = 32;
    device->clear(0, nullptr, ClearTarget, 0xFF00FF00u, 1, 0);
    EXPECT_EQ(device->present(), HResult::Ok);
    EXPECT_EQ(at(readBack(), 5, 5), 0xFF00FF00u);
    destroyDevice();
    SDL_DestroyWindow(window);
}

// Another GL context made current in between (a dialog's, say) does not take the device's calls.
TEST_F(ExtrasTest, DeviceTakesItsContextBack)
{
    SDL_Window* other = SDL_CreateWindow("other", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(other, nullptr);
    SDL_GLContext foreign = SDL_GL_CreateContext(other);
    ASSERT_NE(foreign, nullptr);
    SDL_GL_MakeCurrent(other, foreign);
    device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF000000u, 1, 0);
    drawRect(0, 0, 64, 48, 0.5f, 0xFF00FF00u);
    EXPECT_EQ(at(readBack(), 30, 30), 0xFF00FF00u);
    SDL_GL_MakeCurrent(other, foreign);
    destroyDevice(); // releases GL objects in its own context
    SDL_GL_DeleteContext(foreign);
    SDL_DestroyWindow(other);
}

// Table fog is computed per pixel: between two vertices, linear fog clamps where the depth says,
// not where a line between the vertices' factors would.
TEST_F(TableFogTest, LinearTableFogIsPerPixel)
{
    const uint32_t fog = 0xFF4080C0u, c = 0xFFFFFFFFu;
    device->setRenderState(RenderStateType::FogEnable, 1);
    device->setRenderState(RenderStateType::FogColor, fog);
    device->setRenderState(RenderStateType::FogTableMode, FogLinear);
    device->setRenderState(RenderStateType::FogStart, bits(0.25f));
    device->setRenderState(RenderStateType::FogEnd, bits(0.5f));
    const std::vector<uint32_t> px = depthRamp(c);
    for (uint32_t x : {8u, 20u, 24u, 28u, 48u, 60u}) {
        const float z = x / 64.0f;
        const float f = std::min(1.0f, std::max(0.0f, (0.5f - z) / 0.25f));
        EXPECT_TRUE(near(at(px, x, 24), mixColor(fog, c, f), 2)) << "column " << x;
    }
}

// With both modes set, table fog takes precedence; range fog does not apply to it.
TEST_F(TableFogTest, TableModeWinsOverVertexMode)
{
    const uint32_t fog = 0xFF000000u, c = 0xFFFFFFFFu;
    device->setRenderState(RenderStateType::FogEnable, 1);
    device->setRenderState(RenderStateType::FogColor, fog);
    device->setRenderState(RenderStateType::FogVertexMode, FogLinear);
    device->setRenderState(RenderStateType::FogStart, bits(0.25f));
    device->setRenderState(RenderStateType::FogEnd, bits(0.5f));
    device->setRenderState(RenderStateType::FogTableMode, FogExp);
    device->setRenderState(RenderStateType::FogDensity, bits(2.0f));
    for (uint32_t range : {0u, 1u}) {
        device->setRenderState(RenderStateType::RangeFogEnable, range);
        const std::vector<uint32_t> px = depthRamp(c);
        for (uint32_t x : {8u, 24u, 48u, 60u})
            EXPECT_TRUE(near(at(px, x, 4), mixColor(fog, c, std::exp(-2.0f * x / 64.0f)), 2))
                << "column " << x << " range " << range;
    }
    // Table mode off again: the vertex mode applies.
    device->setRenderState(RenderStateType::RangeFogEnable, 0);
    device->setRenderState(RenderStateType::FogTableMode, FogNone);
    const std::vector<uint32_t> px = depthRamp(c);
    EXPECT_TRUE(near(at(px, 24, 24), mixColor(fog, c, 1.0f - 24 / 64.0f), 2));
}
