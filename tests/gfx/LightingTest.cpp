#include "tests/support/GfxFixture.h"

#include <cmath>

using namespace platform;

namespace {

struct NV {
    float x, y, z;
    float nx, ny, nz;
    uint32_t c;
};
struct N {
    float x, y, z;
    float nx, ny, nz;
};

uint32_t grey(float v)
{
    const uint32_t q = static_cast<uint32_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255));
    return 0xFF000000u | (q << 16) | (q << 8) | q;
}

class LightingTest : public GfxFixture {
protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        device->setRenderState(RenderStateType::Lighting, 1);
        device->setTextureStageState(0, TextureStageStateType::ColorOp, TopSelectArg1);
        device->setTextureStageState(0, TextureStageStateType::ColorArg1, TaDiffuse);
        device->setTextureStageState(0, TextureStageStateType::AlphaOp, TopSelectArg1);
        device->setTextureStageState(0, TextureStageStateType::AlphaArg1, TaDiffuse);
        Material white{};
        white.diffuse = {1, 1, 1, 1};
        white.ambient = {1, 1, 1, 1};
        device->setMaterial(&white);
    }
    // A full-screen quad at z = 0 facing the viewer (normal -z), with or without vertex colours.
    uint32_t quad(bool colors, uint32_t c = 0xFFFFFFFFu)
    {
        device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF0000FFu, 1, 0);
        if (colors) {
            NV v[4] = {{-1, 1, 0, 0, 0, -1, c}, {1, 1, 0, 0, 0, -1, c}, {1, -1, 0, 0, 0, -1, c}, {-1, -1, 0, 0, 0, -1, c}};
            draw(PrimitiveType::TriangleList, v, 4, sizeof(NV), fvf::Xyz | fvf::Normal | fvf::Diffuse, {0, 1, 2, 0, 2, 3});
        } else {
            N v[4] = {{-1, 1, 0, 0, 0, -1}, {1, 1, 0, 0, 0, -1}, {1, -1, 0, 0, 0, -1}, {-1, -1, 0, 0, 0, -1}};
            draw(PrimitiveType::TriangleList, v, 4, sizeof(N), fvf::Xyz | fvf::Normal, {0, 1, 2, 0, 2, 3});
        }
        return at(readBack(), 32, 24);
    }
    Light directional(ColorValue diffuse)
    {
        Light l{};
        l.type = LightType::Directional;
        l.diffuse = diffuse;
        l.direction = {0, 0, 1}; // shining away from the viewer onto the quad
        l.range = 1e19f;
        l.falloff = 1;
        l.phi = 1;
        return l;
    }
};

} // namespace

// Diffuse (1, 0.5, 0) x intensity 2 arrives as (2, 1, 0) and saturates per vertex.
TEST_F(LightingTest, DirectionalLightSaturates)
{
    Light l = directional({2, 1, 0, 1});
    device->setLight(0, &l);
    device->lightEnable(0, true);
    EXPECT_TRUE(near(quad(false), 0xFFFFFF00u, 1));
    // At 60 degrees the cosine halves it.
    l.direction = {0, std::sqrt(3.0f) / 2, 0.5f};
    l.diffuse = {1, 1, 1, 1};
    device->setLight(0, &l);
    EXPECT_TRUE(near(quad(false), grey(0.5f), 2));
}

TEST_F(LightingTest, VertexColorReplacesMaterialDiffuse)
{
    Light l = directional({1, 1, 1, 1});
    device->setLight(0, &l);
    device->lightEnable(0, true);
    Material m{};
    m.diffuse = {0.25f, 0.25f, 0.25f, 1};
    device->setMaterial(&m);
    EXPECT_TRUE(near(quad(true, 0xFF80FF40u), 0xFF80FF40u, 2)); // the vertex colour
    EXPECT_TRUE(near(quad(false), grey(0.25f), 2));            // the material
}

TEST_F(LightingTest, AmbientAloneAndDisabledLights)
{
    device->setRenderState(RenderStateType::Ambient, 0xFF404040u);
    Material m{};
    m.ambient = {1, 0.5f, 1, 1};
    m.diffuse = {1, 1, 1, 1};
    device->setMaterial(&m);
    EXPECT_TRUE(near(quad(false), 0xFF402040u, 1));
    Light l = directional({1, 1, 1, 1});
    device->setLight(3, &l);
    device->lightEnable(3, true);
    device->lightEnable(3, false);
    EXPECT_TRUE(near(quad(false), 0xFF402040u, 1));
    device->setRenderState(RenderStateType::Ambient, 0);
    device->setRenderState(RenderStateType::Lighting, 0);
    EXPECT_TRUE(near(quad(true, 0xFF123456u), 0xFF123456u, 0)); // unlit: the vertex colour as is
}

// Per-vertex: every corner of the +-1 quad lies sqrt(6) from a light 2 in front of its centre.
TEST_F(LightingTest, PointAndSpotAttenuation)
{
    const float d = std::sqrt(6.0f), ndl = 2 / d;
    Light l{};
    l.type = LightType::Point;
    l.diffuse = {1, 1, 1, 1};
    l.position = {0, 0, -2};
    l.range = 1e19f;
    l.attenuation1 = 1;
    device->setLight(0, &l);
    device->lightEnable(0, true);
    EXPECT_TRUE(near(quad(false), grey(ndl / d), 2));
    l.attenuation1 = 0;
    l.attenuation2 = 1;
    device->setLight(0, &l);
    EXPECT_TRUE(near(quad(false), grey(ndl / (d * d)), 2));
    // Spot: the corners are 35.26 degrees off the axis, between the half angles 0.25 and 0.75.
    l.type = LightType::Spot;
    l.attenuation0 = 1;
    l.attenuation2 = 0;
    l.direction = {0, 0, 1};
    l.theta = 0.5f;
    l.phi = 1.5f;
    l.falloff = 1;
    device->setLight(0, &l);
    const float rho = 2 / d, ct = std::cos(0.25f), cp = std::cos(0.75f);
    EXPECT_TRUE(near(quad(false), grey(ndl * (rho - cp) / (ct - cp)), 2));
    l.phi = 1.0f; // outer half angle 0.5 < 0.615: dark
    device->setLight(0, &l);
    EXPECT_TRUE(near(quad(false), grey(0), 1));
    l.theta = 1.4f; // inner half angle 0.7 > 0.615: full
    l.phi = 1.6f;
    device->setLight(0, &l);
    EXPECT_TRUE(near(quad(false), grey(ndl), 2));
}

// Lights are placed in world space and follow the view transform.
TEST_F(LightingTest, LightsFollowTheView)
{
    Light l = directional({1, 1, 1, 1});
    l.direction = {0, 0, -1}; // pointing at the viewer: the front face is unlit
    device->setLight(0, &l);
    device->lightEnable(0, true);
    EXPECT_TRUE(near(quad(false), grey(0), 1));
    // Half a turn about y: the light now shines away from the viewer, the quad is turned with it.
    Matrix view = Matrix::identity();
    view.m[0][0] = -1;
    view.m[2][2] = -1;
    device->setTransform(TransformView, &view);
    Matrix world = view; // undo for the quad itself
    device->setTransform(transformWorld(0), &world);
    EXPECT_TRUE(near(quad(false), grey(1), 1));
}
