// The camera dust: the box that wraps with the camera, the fade toward its edge, the drift,
// the view drawn without its translation and put back.
#include "core/MathHelpers.h"
#include "effects/Effect47.h"
#include "scene/mesh/Material.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <vector>

namespace {

class Effect47Test : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        writeJpeg("particle_dust", 8, 8, 0xFFFFFFFFu);
        engineSrand(1234);
    }

    SmartPtr<Effect47> makeEffect()
    {
        SmartPtr<Effect47> effect = new Effect47(renderer);
        effect->init();
        return effect;
    }

    static Matrix cameraAt(const Vector& position, float turn = 0.0f)
    {
        Matrix m;
        m.rotationY(turn);
        m.setTranslation(position);
        return m;
    }
};

} // namespace

// 500 specks with their place drawn z, y, x and then their size value; additive dust.
TEST_F(Effect47Test, InitDrawsEachSpecksPlaceAndSize)
{
    engineSrand(21);
    const float z = 2.0f * randomUnit() - 1.0f;
    const float y = 2.0f * randomUnit() - 1.0f;
    const float x = 2.0f * randomUnit() - 1.0f;
    const float random = randomUnit();
    engineSrand(21);
    SmartPtr<Effect47> effect = makeEffect();
    ASSERT_EQ(effect->particleList.getSize(), 500);
    EXPECT_EQ(effect->particles->getCount(), 500);
    const Effect47Particle& first = effect->particleList[0];
    EXPECT_EQ(first.direction.x, x);
    EXPECT_EQ(first.direction.y, y);
    EXPECT_EQ(first.direction.z, z);
    EXPECT_EQ(first.random, random);
    const Material& material = effect->particles->getMesh()->getMaterial(0);
    EXPECT_STREQ(material.textureNames[0].getCString(), "particle_dust");
    EXPECT_EQ(material.srcBlend, BLEND_ONE);
    EXPECT_EQ(material.destBlend, BLEND_ONE);
    EXPECT_EQ(material.blendOp, BLENDOP_ADD);
    EXPECT_FALSE(material.twoSided);
    EXPECT_EQ(effect->sizeMin, 0.01f);
    EXPECT_EQ(effect->sizeMax, 0.01f);
    EXPECT_EQ(effect->extent, 10.0f);
    EXPECT_EQ(effect->speed, 0.0f);
    EXPECT_EQ(effect->wobble, 0.0f);

    effect->init();
    EXPECT_EQ(effect->particleList.getSize(), 500) << "a second init keeps one speck per particle";
    EXPECT_EQ(effect->particles->getCount(), 500);
}

// Brightness 1 out to 0.7 of the half side, falling linearly to nothing at the half side.
TEST_F(Effect47Test, SpecksFadeTowardTheBoxEdge)
{
    const struct {
        float d, b;
    } cases[] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.7f, 1.0f}, {0.85f, 0.5f}, {1.0f, 0.0f}, {1.5f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        EXPECT_NEAR(Effect47::brightness(c.d), c.b, 1e-6);
        EXPECT_GE(Effect47::brightness(c.d), 0.0f);
    }
}

// Each axis lies in [-E, E) wherever the camera stands, also far out along a positive axis; a
// camera moved by 2E brings the same pattern back.
TEST_F(Effect47Test, TheBoxWrapsOnBothSidesOfTheOrigin)
{
    SmartPtr<Effect47> effect = makeEffect();
    const float e = effect->extent;
    for (const Vector& camera : {Vector(0.0f, 0.0f, 0.0f), Vector(100.0f, 0.0f, 0.0f), Vector(-37.0f, 55.0f, 1234.5f),
                                 Vector(0.0f, -100.0f, 20.0f)}) {
        SCOPED_TRACE(camera.x + camera.y * 7 + camera.z * 13);
        int bright = 0;
        for (const Effect47Particle& speck : effect->particleList) {
            const Vector p = effect->placeInBox(speck, camera);
            for (float axis : {p.x, p.y, p.z}) {
                ASSERT_GE(axis, -e);
                ASSERT_LE(axis, e);
            }
            bright += Effect47::brightness(p.length() / e) > 0.0f ? 1 : 0;
        }
        EXPECT_GT(bright, 100) << "specks still show";
    }
    for (int i : {0, 7, 499}) {
        const Effect47Particle& speck = effect->particleList[i];
        const Vector home = effect->placeInBox(speck, Vector(0.0f, 0.0f, 0.0f));
        const Vector back = effect->placeInBox(speck, Vector(0.0f, 2.0f * e, -2.0f * e));
        EXPECT_NEAR(back.y, home.y, 1e-4);
        EXPECT_NEAR(back.z, home.z, 1e-4);
    }
}

// With wobble 0 a speck keeps its place as time goes on; with wobble w it moves by w x the
// drift at its phase i / n + speed x time.
TEST_F(Effect47Test, TheDriftFollowsTheWobble)
{
    SmartPtr<Effect47> effect = makeEffect();
    effect->speed = 0.5f;
    const Vector camera(3.0f, 4.0f, 5.0f);
    effect->time = 1.0;
    effect->fill(camera);
    const Vector still = effect->particles->getParticle(10)->position;
    effect->time = 7.0;
    effect->fill(camera);
    EXPECT_EQ(effect->particles->getParticle(10)->position.x, still.x);
    EXPECT_EQ(effect->particles->getParticle(10)->position.z, still.z);

    effect->wobble = 0.25f;
    effect->fill(camera);
    const float s = 10.0f / 500.0f + 0.5f * 7.0f;
    const Vector moved = effect->particles->getParticle(10)->position;
    EXPECT_NEAR(moved.x - still.x, 0.25f * (std::sin(std::cos(0.44f * s) + 1.13f * s) + std::cos(std::sin(0.38f * s) + 0.76f * s)), 1e-5);
    EXPECT_NEAR(moved.y - still.y, 0.25f * (std::sin(std::cos(0.55f * s) + 0.52f * s) + std::cos(std::sin(0.29f * s) + 0.67f * s)), 1e-5);
    EXPECT_NEAR(moved.z - still.z, 0.25f * (std::sin(std::cos(0.75f * s) + 0.92f * s) + std::cos(std::sin(0.49f * s) + 0.37f * s)), 1e-5);

    // Size between the bounds by the speck's own value; colour its brightness in all four.
    effect->sizeMin = 1.0f;
    effect->sizeMax = 3.0f;
    effect->fill(camera);
    const Particle& drawn = *effect->particles->getParticle(10);
    EXPECT_FLOAT_EQ(drawn.size, 2.0f * effect->particleList[10].random + 1.0f);
    const float b = Effect47::brightness(drawn.position.length() / effect->extent);
    EXPECT_EQ(drawn.color.r, b);
    EXPECT_EQ(drawn.color.a, b);
}

// Drawn under an identity world and the view without its translation, then the view set back;
// immediate and locked; passes 1 and 4 only.
TEST_F(Effect47Test, DrawsRelativeToTheCameraAndPutsTheViewBack)
{
    SmartPtr<Effect47> effect = makeEffect();
    const Matrix camera = cameraAt(Vector(100.0f, -20.0f, 7.0f), 0.3f);
    renderer->beginScene();
    renderer->setViewTransform(camera);
    const int from = spy->mark();
    effect->render(nullptr, PASS_FRAME);
    renderer->endScene();
    const std::vector<RendererSpy::Call> views = spy->find(RendererRequest::VIEW_TRANSFORM, from);
    ASSERT_EQ(views.size(), 2u);
    Matrix turnOnly = camera;
    turnOnly.setTranslation(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(views[0].matrix.equals(turnOnly));
    EXPECT_TRUE(views[1].matrix.equals(camera));
    EXPECT_TRUE(renderer->getViewTransform().equals(camera));
    const std::vector<RendererSpy::Call> world = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
    ASSERT_EQ(world.size(), 1u);
    EXPECT_TRUE(world[0].matrix.equals(Matrix()));
    EXPECT_EQ(spy->lockOrder(from), (std::vector<std::string>{"lock DEFERMODE", "unlock DEFERMODE"}));
    EXPECT_EQ(spy->pendingRenderState(RS_ALPHATESTENABLE), 0u);
    EXPECT_EQ(spy->pendingRenderState(RS_LIGHTING), 0u);
    EXPECT_TRUE(effectChecks::restored(renderer));
    // The fill took the camera's place: a speck sits where placeInBox puts it for it.
    const Vector expected = effect->placeInBox(effect->particleList[3], camera.getTranslation());
    EXPECT_EQ(effect->particles->getParticle(3)->position.x, expected.x);

    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *effect, {PASS_FRAME | PASS_GLOW}));
    effect->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *effect, {0, false}));
}

// One bright speck straight ahead of the camera shows as a white square in the middle, wherever
// the camera stands along the box's period; the others, at the box's corner, add nothing.
TEST_F(Effect47Test, ASpeckAheadShowsInTheMiddle)
{
    SmartPtr<Effect47> effect = makeEffect();
    effect->sizeMin = effect->sizeMax = 0.1f;
    for (Effect47Particle& speck : effect->particleList)
        speck.direction.set(0.0f, 0.0f, 0.0f);
    // x, y: 1 maps to the middle of the box; z: -0.5 to half the extent ahead.
    effect->particleList[0].direction.set(1.0f, -1.0f, -0.5f);
    for (const Vector& at : {Vector(0.0f, 0.0f, 0.0f), Vector(20.0f, -40.0f, 60.0f)}) {
        SCOPED_TRACE(at.x);
        startFrame(0xFF000000u);
        renderer->setViewTransform(cameraAt(at));
        effect->render(nullptr, PASS_FRAME);
        const std::vector<std::uint32_t> picture = endFrame();
        const float h = 0.1f * 2.003f * 0.5f;
        EXPECT_TRUE(pixels::meanNear(picture, width,
                                     pixels::fromFractions(0.5f - h * 0.8f, 0.5f - h * 0.8f, 0.5f + h * 0.8f,
                                                           0.5f + h * 0.8f, width, height),
                                     255, 255, 255, 2));
        EXPECT_TRUE(pixels::darkOutside(picture, width, height,
                                        pixels::fromFractions(0.5f - h * 1.2f, 0.5f - h * 1.2f, 0.5f + h * 1.2f,
                                                              0.5f + h * 1.2f, width, height)));
    }
}
