#include "effects/Effect3.h"
#include "render/DirectionalLight.h"
#include "render/RenderState.h"
#include "tests/support/ScreenProjection.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;
const double kTwoPi = 6.283185307179586;

class Effect3Test : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        writeJpeg("torus", 16, 16, 0xFF806040u);
        writeJpeg("torus_spec", 16, 16, 0xFF30C0F0u);
    }
    SmartPtr<Effect3> makeTorus()
    {
        SmartPtr<Effect3> torus = new Effect3(renderer);
        torus->init();
        return torus;
    }
    void draw(Effect3& torus, int pass)
    {
        renderer->beginScene();
        torus.render(nullptr, pass);
        renderer->endScene();
    }
    // Each vertex's distance from its ring point must be the tube radius of the formula, with
    // the pulse added on odd ring and odd tube steps.
    static void expectTubeRadii(Effect3& torus, float pulse)
    {
        for (int i = 0; i < 100; ++i) {
            const Vector centre = torus.ringPoint(float(i));
            for (int j = 0; j < 10; ++j) {
                const double phi = kTwoPi * j / 10.0;
                const double expected = 60.0 + 10.0 * std::sin(4.0 * phi) + ((i % 2 && j % 2) ? pulse : 0.0f);
                ASSERT_NEAR((torus.mesh->vertices[i * 10 + j] - centre).length(), expected, 2e-3)
                    << "ring " << i << " tube " << j;
            }
        }
    }
};

} // namespace

TEST_F(Effect3Test, InitBuildsTheRingMeshWithItsSettings)
{
    SmartPtr<Effect3> torus = new Effect3(renderer);
    EXPECT_TRUE(torus->running);
    torus->time = 7.0;
    const int from = spy->mark();
    torus->init();
    EXPECT_EQ(torus->time, 0.0);
    EXPECT_EQ(torus->ringSegments, 100);
    EXPECT_EQ(torus->tubeSegments, 10);
    EXPECT_EQ(torus->ringRadius, 150.0f);
    EXPECT_EQ(torus->radiusAmplitude, 312.0f);
    EXPECT_EQ(torus->heightAmplitude, 288.0f);
    EXPECT_EQ(torus->pulseAmplitude, 50.0f);
    EXPECT_EQ(torus->tubeScale, 1.0f);
    EXPECT_TRUE(torus->transform.equals(Matrix()));
    ASSERT_TRUE(torus->mesh && torus->texture && torus->cubeMap);

    Mesh& mesh = *torus->mesh;
    EXPECT_EQ(mesh.getVertexCount(), 1000);
    EXPECT_EQ(mesh.getNormalCount(), 1000);
    EXPECT_EQ(mesh.getTriangleCount(), 2000);
    EXPECT_EQ(mesh.getTextureVertexSet(0)->getCount(), 1111);
    EXPECT_EQ(mesh.getTextureTriangleSet(0)->getCount(), 2000);
    EXPECT_TRUE(mesh.getMaterial(0).lighting);
    EXPECT_EQ(mesh.colors[0].getARGB(), 0xFFFFFFFFu);
    EXPECT_NE(mesh.getMeshDisplay(), nullptr);
    // The ring closes: the last ring step joins ring 0. Each grid triangle's corners are
    // taken in reverse, so that its normal points out of the tube.
    const Triangle& last = mesh.triangles[1999];
    EXPECT_EQ(last.vertices[0], 99 * 10 + 9);
    EXPECT_EQ(last.vertices[1], 9);
    EXPECT_EQ(last.vertices[2], 0);
    // Texture vertex (M + 1) i + j at (2 j / M, 20 i / N); the last quad reaches (2, 20).
    const TextureVertexSet& uv = *mesh.getTextureVertexSet(0);
    EXPECT_FLOAT_EQ(uv.vertices[11 * 3 + 5].coords[0], 1.0f);
    EXPECT_FLOAT_EQ(uv.vertices[11 * 3 + 5].coords[1], 0.6f);
    const TextureTriangle& lastUv = mesh.getTextureTriangleSet(0)->triangles[1998];
    EXPECT_EQ(lastUv.indices[0], 11 * 100 + 10);
    EXPECT_EQ(lastUv.indices[1], 11 * 99 + 10);
    EXPECT_EQ(lastUv.indices[2], 11 * 99 + 9);
    EXPECT_FLOAT_EQ(uv.vertices[1110].coords[0], 2.0f);
    EXPECT_FLOAT_EQ(uv.vertices[1110].coords[1], 20.0f);

    // The cube is made from the one picture, on all six faces at 256.
    int cubes = 0;
    for (const RendererSpy::Call& c : spy->find(RendererRequest::CREATE, from))
        cubes += c.index == RendererRequest::CUBE_TEXTURE;
    EXPECT_EQ(cubes, 1);
    for (int face = 0; face < 6; ++face) {
        SmartPtr<Image> image = torus->cubeMap->getImage(face);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->getWidth(), 256);
        EXPECT_TRUE(near(image->getPixels()[128 * 256 + 128], 0xFF30C0F0u, 4)) << face;
    }
}

// At t = 0 the three scales are 0: a flat circle of radius 150 at height 0 and a tube of
// radius 60 + 10 sin(4 phi).
TEST_F(Effect3Test, AtTimeZeroTheRingIsAFlatCircleWithRibbedTube)
{
    SmartPtr<Effect3> torus = makeTorus();
    torus->update(0.0);
    EXPECT_EQ(torus->tubeScale, 0.0f);
    EXPECT_EQ(torus->radiusScale, 0.0f);
    EXPECT_EQ(torus->heightScale, 0.0f);
    EXPECT_EQ(torus->pulse, 0.0f);
    EXPECT_TRUE(torus->transform.equals(Matrix()));
    draw(*torus, PASS_FRAME);
    for (int i = 0; i < 100; i += 7) {
        const Vector p = torus->ringPoint(float(i));
        EXPECT_NEAR(p.y, 0.0f, 1e-4f);
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 150.0f, 1e-3f);
        EXPECT_NEAR(std::atan2(p.x, p.z), std::remainder(kTwoPi * i / 100.0, kTwoPi), 1e-4);
    }
    expectTubeRadii(*torus, 0.0f);
    // Each ring of the tube stands across the ring's direction.
    const Vector along = torus->ringPoint(4.0f) - torus->ringPoint(3.0f);
    for (int j = 0; j < 10; ++j)
        EXPECT_NEAR((torus->mesh->vertices[30 + j] - torus->ringPoint(3.0f)).dot(along), 0.0f, 0.05f);
}

TEST_F(Effect3Test, ThePulseRisesInTheSecondSecondOfEveryTwoOnOddOddVertices)
{
    const struct {
        float t, pulse;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}, {1.25f, 35.355339f}, {1.5f, 50.0f}, {2.5f, 0.0f}, {3.5f, 50.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(Effect3::pulseAt(c.t, 50.0f), c.pulse, 1e-3f) << c.t;

    SmartPtr<Effect3> torus = makeTorus();
    torus->update(0.5);
    draw(*torus, PASS_FRAME);
    EXPECT_EQ(torus->pulse, 0.0f);
    expectTubeRadii(*torus, 0.0f);
    torus->update(1.0);
    draw(*torus, PASS_FRAME);
    EXPECT_NEAR(torus->pulse, 50.0f, 1e-4f);
    expectTubeRadii(*torus, 50.0f);
}

TEST_F(Effect3Test, UpdateTumblesAndBreathes)
{
    SmartPtr<Effect3> torus = makeTorus();
    torus->update(2.0);
    Matrix expected;
    Matrix r;
    r.rotationX(-140.0f / 155.0f);
    expected *= r;
    r.rotationY(-198.0f / 155.0f);
    expected *= r;
    r.rotationZ(-246.0f / 155.0f);
    expected *= r;
    EXPECT_TRUE(torus->transform.equals(expected));
    EXPECT_NEAR(torus->tubeScale, std::sin(kTwoPi * 2.0 / 3.45 / 3.0), 1e-5);
    EXPECT_NEAR(torus->radiusScale, std::sin(kTwoPi * 2.0 / 2.34 / 3.0), 1e-5);
    EXPECT_NEAR(torus->heightScale, std::sin(kTwoPi * 2.0 / 4.56 / 3.0), 1e-5);
    // Stopped: nothing moves.
    torus->setRunning(false);
    torus->dirty = false;
    torus->update(1.0);
    EXPECT_EQ(torus->time, 2.0);
    EXPECT_FALSE(torus->dirty);
    EXPECT_TRUE(torus->transform.equals(expected));
}

// 150 against 312: where sin(3 theta) = -1 the radius is -162 and the ring folds through its
// axis to the far side.
TEST_F(Effect3Test, TheRingRadiusTurnsNegativeAndFoldsTheRing)
{
    SmartPtr<Effect3> torus = makeTorus();
    const Vector folded = torus->ringPoint(25.0f);
    EXPECT_NEAR(folded.x, -162.0f, 1e-3f);
    EXPECT_NEAR(folded.z, 0.0f, 1e-3f);
    // Where sin(3 theta) = 1 the radius is 462.
    const Vector outward = torus->ringPoint(100.0f / 12.0f);
    EXPECT_NEAR(std::sqrt(outward.x * outward.x + outward.z * outward.z), 462.0f, 1e-2f);
    EXPECT_GT(outward.x, 0.0f);
}

// Lit from the viewer's side, as its section lights it, the ring's near faces are bright: its
// normals point out of the tube. The flat ring of t = 0 is seen from above with the light
// shining down, each tube's top showing the cube's colour wherever the view meets it.
TEST_F(Effect3Test, TheSideFacingTheLightIsLit)
{
    useFrame(64, 64);
    SmartPtr<Effect3> torus = makeTorus();
    torus->update(0.0);
    DirectionalLight light(renderer);
    light.setDiffuse(Color(1.0f, 1.0f, 1.0f, 1.0f));
    light.setIntensity(13.0f);
    light.setDirection(Vector(0.0f, -1.0f, 0.0f));
    light.setEnabled(true);

    startFrame();
    screen::orthoLookAt(*renderer, Vector(0.0f, 500.0f, 0.0f), Vector(0.0f, 0.0f, 1.0f), 500.0f);
    renderer->setRenderState(RS_LIGHTING, 1);
    torus->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> image = endFrame();
    for (const Vector& top : {Vector(150.0f, 0.0f, 0.0f), Vector(-150.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 150.0f),
                              Vector(0.0f, 0.0f, -150.0f)}) {
        const screen::Point p = screen::project(*renderer, top, width, height);
        SCOPED_TRACE(::testing::Message() << "tube top at " << p.px() << ", " << p.py());
        EXPECT_TRUE(pixels::meanNear(image, width, pixels::Rect{p.px() - 1, p.py() - 1, p.px() + 2, p.py() + 2}, 48,
                                     192, 240, 6.0));
    }
    // Nothing in the ring's hole.
    EXPECT_TRUE(pixels::meanNear(image, width, pixels::Rect{30, 30, 34, 34}, 0, 0, 0, 1.0));
}

TEST_F(Effect3Test, FrameAndMirrorDrawTheCubeGlowAndLayerTheLitTexture)
{
    SmartPtr<Effect3> torus = makeTorus();
    spy->name(torus->cubeMap.get(), "cube");
    spy->name(torus->texture.get(), "torus");
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *torus, {PASS_FRAME | PASS_GLOW | PASS_MIRROR | PASS_LAYER}));
    torus->update(0.25);
    for (int pass : {PASS_FRAME, PASS_MIRROR}) {
        SCOPED_TRACE(pass);
        renderer->beginScene();
        const int from = spy->mark();
        torus->render(nullptr, pass);
        EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TEXTURE, RendererRequest::TEXTURE_STATE,
                                           RendererRequest::STATE_CHANGEABLE, RendererRequest::DRAW_TRIANGLES}),
                  (Seq{"setTexture 0 cube", "textureState 0 TEXCOORDINDEX=3", "textureState 0 TEXTURETRANSFORMFLAGS=3",
                       "textureState 0 ADDRESSU=0", "textureState 0 ADDRESSV=0", "draw"}));
        const std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
        ASSERT_EQ(worlds.size(), 1u);
        EXPECT_TRUE(worlds[0].matrix.equals(torus->transform));
        EXPECT_EQ(spy->pendingRenderState(RS_LIGHTING), 0u) << "the material switched it on and off";
        renderer->endScene();
    }
    for (int pass : {PASS_GLOW, PASS_LAYER}) {
        SCOPED_TRACE(pass);
        renderer->beginScene();
        const int from = spy->mark();
        torus->render(nullptr, pass);
        EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TEXTURE, RendererRequest::STATE_CHANGEABLE,
                                           RendererRequest::DRAW_TRIANGLES}),
                  (Seq{"setTexture 0 torus", "lock LIGHTING", "draw", "unlock LIGHTING"}));
        std::vector<std::pair<int, uint32_t>> lighting;
        for (const RendererSpy::Call& c : spy->find(RendererRequest::RENDER_STATE, from))
            if (c.index == RS_LIGHTING)
                lighting.push_back({int(c.value), c.refused});
        // Locked on around the draw (the material's own switching is refused), then off.
        EXPECT_EQ(lighting, (std::vector<std::pair<int, uint32_t>>{{1, 0}, {1, 1}, {0, 1}, {0, 0}}));
        EXPECT_EQ(spy->pendingRenderState(RS_LIGHTING), 0u);
        EXPECT_TRUE(renderer->isStateChangeable(RS_LIGHTING));
        renderer->endScene();
    }
    torus->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *torus, {0, false}));
}

// The vertices are rebuilt in the first frame or mirror pass after an update and never in
// the glow or layer passes.
TEST_F(Effect3Test, AtMostOneRebuildPerUpdateAndNoneInGlowOrLayerPasses)
{
    SmartPtr<Effect3> torus = makeTorus();
    Vector& probe = torus->mesh->vertices[0];
    const Vector marker(1e6f, 0.0f, 0.0f);
    const auto rebuiltBy = [&](int pass) {
        probe = marker;
        draw(*torus, pass);
        return probe.x != marker.x;
    };
    torus->update(0.3);
    EXPECT_FALSE(rebuiltBy(PASS_GLOW));
    EXPECT_FALSE(rebuiltBy(PASS_LAYER));
    EXPECT_TRUE(rebuiltBy(PASS_FRAME));
    EXPECT_FALSE(rebuiltBy(PASS_FRAME));
    EXPECT_FALSE(rebuiltBy(PASS_MIRROR));
    torus->update(0.3);
    EXPECT_TRUE(rebuiltBy(PASS_MIRROR));
    EXPECT_FALSE(rebuiltBy(PASS_FRAME));
    EXPECT_FALSE(torus->dirty);
}
