// The particles on a waving sheet: the sheet's quads and points, the pins, the wave, and the
// passes it draws in.
#include "core/MathHelpers.h"
#include "effects/Effect28.h"
#include "scene/mesh/Material.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <vector>

namespace {

class Effect28Test : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        writeJpeg("particle_alpha", 8, 8, 0xFFFFFFFFu);
        engineSrand(1234);
    }

    SmartPtr<Effect28> makeEffect()
    {
        SmartPtr<Effect28> effect = new Effect28(renderer);
        effect->init();
        return effect;
    }
};

// The wave of one axis as written out: amplitude x sin(2 pi (sin(inner) + outer)).
float wave(float amplitude, float inner, float outer)
{
    return amplitude * float(std::sin(6.2831855 * (std::sin(double(inner)) + double(outer))));
}

} // namespace

// 31 x 31 points, 30 x 30 quads with corners (k, k + 1, k + 32, k + 31), 2000 pins each drawn
// quad, u, v in that order; additive "particle_alpha".
TEST_F(Effect28Test, InitBuildsTheSheetAndPinsTheParticles)
{
    engineSrand(8);
    const int quad = randomBelow(900);
    const float u = randomUnit();
    const float v = randomUnit();
    engineSrand(8);
    SmartPtr<Effect28> effect = makeEffect();
    const Effect28Object& sheet = *effect->sheet;
    EXPECT_EQ(sheet.points.getSize(), 31 * 31);
    ASSERT_EQ(sheet.quads.getSize(), 900);
    const struct {
        int r, c;
    } quads[] = {{0, 0}, {0, 29}, {1, 0}, {17, 12}, {29, 29}};
    for (const auto& q : quads) {
        SCOPED_TRACE(q.r * 100 + q.c);
        const int k = 31 * q.r + q.c;
        const Effect28QuadPoly& corners = sheet.quads[30 * q.r + q.c];
        EXPECT_EQ(corners.k1, k);
        EXPECT_EQ(corners.k2, k + 1);
        EXPECT_EQ(corners.k3, k + 32);
        EXPECT_EQ(corners.k4, k + 31);
    }
    ASSERT_EQ(sheet.pins.getSize(), 2000);
    EXPECT_EQ(sheet.pins[0].quad, quad);
    EXPECT_EQ(sheet.pins[0].u, u);
    EXPECT_EQ(sheet.pins[0].v, v);
    for (const Effect28Particle& pin : sheet.pins) {
        ASSERT_GE(pin.quad, 0);
        ASSERT_LT(pin.quad, 900);
    }
    EXPECT_EQ(effect->particles->getCount(), 2000);
    const Material& material = effect->particles->getMesh()->getMaterial(0);
    EXPECT_STREQ(material.textureNames[0].getCString(), "particle_alpha");
    EXPECT_EQ(material.srcBlend, BLEND_ONE);
    EXPECT_EQ(material.destBlend, BLEND_ONE);
    EXPECT_EQ(material.blendOp, BLENDOP_ADD);
    EXPECT_FALSE(material.lighting);
    EXPECT_FALSE(material.twoSided);
    EXPECT_EQ(effect->amplitudeY, 800.0f);
}

// A pin at u = v = 0 lies on K4, u = 0, v = 1 on K1, u = 1, v = 0 on K3, u = v = 1 on K2, and
// the middle of the quad at one half each.
TEST_F(Effect28Test, APinLiesBetweenItsQuadsCorners)
{
    SmartPtr<Effect28> effect = makeEffect();
    effect->time = 3.0;
    effect->animateSheet();
    const Effect28Object& sheet = *effect->sheet;
    const Effect28QuadPoly& q = sheet.quads[431];
    const Vector& k1 = sheet.points[q.k1];
    const Vector& k2 = sheet.points[q.k2];
    const Vector& k3 = sheet.points[q.k3];
    const Vector& k4 = sheet.points[q.k4];
    const struct {
        float u, v;
        Vector expected;
    } cases[] = {{0.0f, 0.0f, k4},
                 {0.0f, 1.0f, k1},
                 {1.0f, 0.0f, k3},
                 {1.0f, 1.0f, k2},
                 {0.5f, 0.5f, (k1 + k2 + k3 + k4) * 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.u * 10 + c.v);
        Effect28Particle pin;
        pin.quad = 431;
        pin.u = c.u;
        pin.v = c.v;
        const Vector p = sheet.pinPosition(pin);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3);
        EXPECT_NEAR(p.y, c.expected.y, 1e-3);
        EXPECT_NEAR(p.z, c.expected.z, 1e-3);
    }
}

// At time 0 the sheet already waves (the row and column terms stay); the wave moves with time.
TEST_F(Effect28Test, TheSheetWavesFromTimeZero)
{
    SmartPtr<Effect28> effect = makeEffect();
    for (double time : {0.0, 5.0}) {
        SCOPED_TRACE(time);
        effect->time = time;
        effect->animateSheet();
        const float t = float(time * 0.125);
        for (const auto& ij : {std::make_pair(0, 0), std::make_pair(15, 10), std::make_pair(30, 30)}) {
            const float a = float(ij.first) / 30.0f;
            const float b = float(ij.second) / 30.0f;
            const Vector& p = effect->sheet->points[31 * ij.first + ij.second];
            EXPECT_NEAR(p.x, wave(800.0f, 1.2f * b + 1.52f * a + 0.57f * t, 1.15f * a + 1.1f * b + 1.01f * t), 0.02);
            EXPECT_NEAR(p.y, wave(800.0f, 1.71f * a + 1.37f * b + 1.2f * t, 1.27f * a + 1.2f * b + 0.87f * t), 0.02);
            EXPECT_NEAR(p.z, wave(800.0f, 1.63f * a + 1.27f * b + 2.1f * t, 1.38f * a + 1.3f * b + 0.77f * t), 0.02);
        }
    }
    effect->time = 0.0;
    effect->animateSheet();
    EXPECT_GT(std::fabs(effect->sheet->points[31 * 15 + 10].x), 10.0f) << "waved at time 0";
}

// Every render waves the sheet and puts each particle on its pin, turned by the time, at size
// 27 in grey 0.6; drawn at once under an identity world in passes 1 and 16 only.
TEST_F(Effect28Test, RenderPlacesTheParticlesOnTheSheet)
{
    SmartPtr<Effect28> effect = makeEffect();
    effect->update(2.5);
    renderer->beginScene();
    const int from = spy->mark();
    effect->render(nullptr, PASS_LAYER);
    renderer->endScene();
    for (int i : {0, 999, 1999}) {
        const Particle& p = *effect->particles->getParticle(i);
        const Vector expected = effect->sheet->pinPosition(effect->sheet->pins[i]);
        EXPECT_EQ(p.position.x, expected.x);
        EXPECT_EQ(p.position.z, expected.z);
        EXPECT_EQ(p.angle, 2.5f);
        EXPECT_EQ(p.size, 27.0f);
        EXPECT_EQ(p.color.g, 0.6f);
        EXPECT_EQ(p.material, 0);
    }
    const std::vector<RendererSpy::Call> world = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
    ASSERT_EQ(world.size(), 1u);
    EXPECT_TRUE(world[0].matrix.equals(Matrix()));
    EXPECT_EQ(spy->lockOrder(from), (std::vector<std::string>{"lock DEFERMODE", "unlock DEFERMODE"}));
    EXPECT_EQ(spy->pendingRenderState(RS_LIGHTING), 0u);
    EXPECT_GT(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0);
    EXPECT_TRUE(effectChecks::restored(renderer));
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *effect, {PASS_FRAME | PASS_LAYER}));
    effect->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *effect, {0, false}));
}

// With the sheet flattened to a point ahead of the camera, the glowing squares add up in the
// middle of the picture; the edges stay black.
TEST_F(Effect28Test, TheParticlesGlowWhereTheSheetIs)
{
    SmartPtr<Effect28> effect = makeEffect();
    effect->amplitudeX = effect->amplitudeY = effect->amplitudeZ = 0.0f;
    startFrame(0xFF000000u);
    // A camera 200 back sees 100 units either side: the squares of half side 27 at the origin
    // cover the middle 0.365 to 0.635.
    Frustum perspective(-0.5f, -0.5f, 0.5f, 0.5f, 1.0f, 1000.0f, false);
    perspective.setUseAspect(false);
    renderer->setFrustum(perspective);
    Matrix camera;
    camera.setTranslation(0.0f, 0.0f, -200.0f);
    renderer->setViewTransform(camera);
    effect->render(nullptr, PASS_FRAME);
    const std::vector<std::uint32_t> picture = endFrame();
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::fromFractions(0.47f, 0.47f, 0.53f, 0.53f, width, height), 255,
                                 255, 255, 1));
    EXPECT_TRUE(pixels::darkOutside(picture, width, height, pixels::fromFractions(0.3f, 0.3f, 0.7f, 0.7f, width, height)));
}
