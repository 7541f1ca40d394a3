// The cyclotron: spawning, the choice of a slot, the spiral step of each drawn frame, the light's
// colour, the world offset and the alpha-tested discs.
#include "core/Image.h"
#include "core/MathHelpers.h"
#include "effects/Effect46.h"
#include "scene/mesh/Material.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <vector>

namespace {

class Effect46Test : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        writeJpeg("solid_white", 64, 64, 0xFFFFFFFFu);
        writeDisc("particleAbove");
        engineSrand(1234);
    }

    // A grey disc: white in the middle, falling to black at the rim.
    void writeDisc(const std::string& name)
    {
        Image image;
        image.allocate(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const double dx = (x + 0.5 - 32.0) / 32.0, dy = (y + 0.5 - 32.0) / 32.0;
                const double r = std::sqrt(dx * dx + dy * dy);
                const int level = r < 1.0 ? int((1.0 - r) * 255.0 + 0.5) : 0;
                image.getPixels()[y * 64 + x] = 0xFF000000u | std::uint32_t(level * 0x010101);
            }
        image.saveJPG((dir.path() + name).c_str(), 95);
    }

    SmartPtr<Effect46> makeEffect()
    {
        SmartPtr<Effect46> effect = new Effect46(renderer);
        effect->init();
        return effect;
    }

    // A live slot at p.
    static Effect46Particle live(const Vector& p, int life, float size = 1.0f)
    {
        Effect46Particle slot;
        slot.position = p;
        slot.life = life;
        slot.active = true;
        slot.size = size;
        return slot;
    }

    void renderOnce(Effect46& effect, int pass = PASS_FRAME)
    {
        renderer->beginScene();
        orthoCamera();
        effect.render(nullptr, pass);
        renderer->endScene();
    }
};

} // namespace

TEST_F(Effect46Test, InitMakesTheSetAwayAndTheSettings)
{
    SmartPtr<Effect46> effect = makeEffect();
    EXPECT_EQ(effect->particleList.getSize(), 0);
    ASSERT_EQ(effect->particles->getCount(), 2000);
    for (int i : {0, 1999}) {
        const Particle& p = *effect->particles->getParticle(i);
        EXPECT_EQ(p.position.x, 1000000.0f);
        EXPECT_EQ(p.size, 0.0f);
        EXPECT_EQ(p.color.r, 0.0f);
        EXPECT_EQ(p.color.a, 1.0f);
        EXPECT_EQ(p.material, 0);
    }
    const Material& material = effect->particles->getMesh()->getMaterial(0);
    EXPECT_STREQ(material.textureNames[0].getCString(), "solid_white+particleAbove");
    EXPECT_EQ(material.blendOp, 0) << "opaque: the alpha test cuts the disc";
    EXPECT_EQ(material.srcBlend, BLEND_SRCALPHA);
    EXPECT_EQ(material.destBlend, BLEND_INVSRCALPHA);
    EXPECT_FALSE(material.lighting);
    EXPECT_FALSE(material.twoSided);
    EXPECT_EQ(effect->maxParticles, 2000);
    EXPECT_EQ(effect->particleLife, 100);
    EXPECT_EQ(effect->emitMax, 500);
    EXPECT_EQ(effect->spawnRadius, 10.0f);
    EXPECT_EQ(effect->spawnHalfHeight, 40.0f);
    EXPECT_EQ(effect->radialSpeed, 5.0f);
    EXPECT_EQ(effect->turnSpeed, 0.008726667f);
    EXPECT_EQ(effect->particleSize, 0.0f);
    EXPECT_EQ(effect->baseColor.y, 0.4f);
    EXPECT_EQ(effect->lightPosition.z, -1500.0f);
    EXPECT_EQ(effect->lightRadius, 1000.0f);
    EXPECT_TRUE(effect->savedWorld.equals(Matrix()));
}

// A spawn draws its radius, angle and height in that order; a frame emits int(randomUnit x
// emitMax) particles into new slots of the empty list.
TEST_F(Effect46Test, SpawnsDrawRadiusAngleHeightAndAFrameEmitsItsCount)
{
    SmartPtr<Effect46> effect = makeEffect();
    engineSrand(77);
    const float r = randomUnit() * 10.0f;
    const float angle = randomUnit() * 2.0f * 3.1416f;
    const float y = 2.0f * randomUnit() * 40.0f - 40.0f;
    engineSrand(77);
    const Vector p = effect->drawSpawnPosition();
    EXPECT_FLOAT_EQ(p.x, std::sin(angle) * r);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.z, std::cos(angle) * r);

    for (int emitMax : {0, 1, 7, 500}) {
        SCOPED_TRACE(emitMax);
        SmartPtr<Effect46> fresh = makeEffect();
        fresh->emitMax = emitMax;
        fresh->particleSize = 2.5f;
        engineSrand(unsigned(emitMax) + 5u);
        const int n = int(randomUnit() * float(emitMax));
        engineSrand(unsigned(emitMax) + 5u);
        fresh->emit();
        ASSERT_EQ(fresh->particleList.getSize(), n);
        EXPECT_LT(n, emitMax > 0 ? emitMax : 1);
        for (const Effect46Particle& slot : fresh->particleList) {
            EXPECT_TRUE(slot.active);
            EXPECT_EQ(slot.life, 100);
            EXPECT_EQ(slot.size, 2.5f);
            EXPECT_LE(std::hypot(slot.position.x, slot.position.z), 10.0f + 1e-4f);
            EXPECT_LE(std::fabs(slot.position.y), 40.0f);
        }
    }
}

// The first slot with life below 1; else the first inactive one; else a new one below the
// limit; else the least life, the last among equals.
TEST_F(Effect46Test, ANewParticleTakesItsSlotByTheRules)
{
    const struct {
        const char* what;
        std::vector<std::pair<int, bool>> slots; // life, active
        int max;
        int chosen;
        int size;
    } cases[] = {
        {"life below 1", {{5, true}, {3, false}, {0, true}, {0, false}}, 2000, 2, 4},
        {"inactive", {{5, true}, {3, true}, {2, false}, {1, false}}, 2000, 2, 4},
        {"append", {{5, true}, {3, true}}, 2000, 2, 3},
        {"least life, last among equals", {{5, true}, {2, true}, {7, true}, {2, true}}, 4, 3, 4},
        {"least life, one", {{1, true}, {9, true}, {4, true}}, 3, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SmartPtr<Effect46> effect = makeEffect();
        effect->maxParticles = c.max;
        for (const auto& s : c.slots) {
            Effect46Particle slot;
            slot.life = s.first;
            slot.active = s.second;
            effect->particleList.add(slot);
        }
        EXPECT_EQ(effect->chooseSlot(), c.chosen);
        EXPECT_EQ(effect->particleList.getSize(), c.size);
    }
}

// A pass-1 render moves a live particle 5 further from the y axis and half a degree on about
// it, its height kept; a particle whose life runs out is drawn far away. Pass 4 moves nothing.
TEST_F(Effect46Test, EachFrameSpiralsTheParticlesOut)
{
    SmartPtr<Effect46> effect = makeEffect();
    effect->emitMax = 0;
    effect->particleList.add(live(Vector(30.0f, 7.0f, 40.0f), 10));
    effect->particleList.add(live(Vector(1.0f, 2.0f, 3.0f), 1));
    renderOnce(*effect);
    ASSERT_EQ(effect->particleList.getSize(), 2) << "emitMax 0 emits nothing";
    const Effect46Particle& moved = effect->particleList[0];
    EXPECT_EQ(moved.life, 9);
    EXPECT_NEAR(std::hypot(moved.position.x, moved.position.z), 55.0, 1e-4);
    EXPECT_NEAR(std::atan2(moved.position.x, moved.position.z), std::atan2(30.0, 40.0) + 0.008726667, 1e-6);
    EXPECT_EQ(moved.position.y, 7.0f);
    const Effect46Particle& gone = effect->particleList[1];
    EXPECT_EQ(gone.life, 0);
    EXPECT_FALSE(gone.active);
    EXPECT_EQ(effect->particles->getParticle(1)->position.x, 1000000.0f);
    EXPECT_EQ(effect->particles->getParticle(0)->position.y, 7.0f);

    const Vector before = moved.position;
    renderOnce(*effect, PASS_GLOW);
    EXPECT_EQ(effect->particleList[0].position.x, before.x);
    EXPECT_EQ(effect->particleList[0].life, 9);
}

// baseColor out to the light's radius (the edge itself included); inside, the light's colour
// fades in toward the light, each component clamped to 0..1.
TEST_F(Effect46Test, TheLightColorsParticlesNearIt)
{
    SmartPtr<Effect46> effect = makeEffect();
    const Vector light = effect->lightPosition;
    const struct {
        float distance;
        Vector lightColor;
        Vector expected;
    } cases[] = {
        {1000.0f, Vector(1.0f, 1.0f, 1.0f), Vector(0.1f, 0.4f, 0.1f)},
        {2000.0f, Vector(1.0f, 1.0f, 1.0f), Vector(0.1f, 0.4f, 0.1f)},
        {500.0f, Vector(0.5f, 0.2f, 0.0f), Vector(0.35f, 0.5f, 0.1f)},
        {0.0f, Vector(1.0f, 1.0f, 1.0f), Vector(1.0f, 1.0f, 1.0f)},
        {0.0f, Vector(-1.0f, 0.0f, 2.0f), Vector(0.0f, 0.4f, 1.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        effect->lightColor = c.lightColor;
        const Vector color = effect->colorAt(light + Vector(0.0f, c.distance, 0.0f));
        EXPECT_NEAR(color.x, c.expected.x, 1e-6);
        EXPECT_NEAR(color.y, c.expected.y, 1e-6);
        EXPECT_NEAR(color.z, c.expected.z, 1e-6);
    }
}

// The particles are drawn under an identity world, offset by the world matrix the previous
// render found (none in the first frame); the world matrix is put back after.
TEST_F(Effect46Test, TheWorldOffsetLagsOneRender)
{
    SmartPtr<Effect46> effect = makeEffect();
    effect->emitMax = 0;
    effect->radialSpeed = 0.0f;
    effect->turnSpeed = 0.0f;
    effect->particleList.add(live(Vector(0.0f, 1.0f, 2.0f), 50));
    Matrix world;
    world.setTranslation(5.0f, 0.0f, 0.0f);
    for (float expectedX : {0.0f, 5.0f}) {
        SCOPED_TRACE(expectedX);
        renderer->beginScene();
        orthoCamera();
        renderer->setObjectTransform(world, 0);
        const int from = spy->mark();
        effect->render(nullptr, PASS_FRAME);
        const std::vector<RendererSpy::Call> set = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
        renderer->endScene();
        EXPECT_EQ(effect->particles->getParticle(0)->position.x, expectedX);
        ASSERT_EQ(set.size(), 2u);
        EXPECT_TRUE(set[0].matrix.equals(Matrix()));
        EXPECT_TRUE(set[1].matrix.equals(world));
        EXPECT_TRUE(effect->savedWorld.equals(world));
    }
}

// Alpha test on (state 8) with reference 3 and GREATER around an immediate, locked draw; off
// after; other passes and a stopped effect draw nothing.
TEST_F(Effect46Test, DrawsAlphaTestedAtOnceInPassesOneAndFour)
{
    SmartPtr<Effect46> effect = makeEffect();
    renderer->beginScene();
    orthoCamera();
    int from = spy->mark();
    effect->render(nullptr, PASS_FRAME);
    renderer->endScene();
    const std::vector<std::string> calls = spy->sequence(
        from, -1, {RendererRequest::RENDER_STATE, RendererRequest::DEFER_MODE, RendererRequest::STATE_CHANGEABLE});
    const std::vector<std::string> head(calls.begin(), calls.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{"renderState LIGHTING=0", "renderState ALPHATESTENABLE=1",
                                              "renderState ALPHAREF=3", "renderState ALPHAFUNC=4", "deferMode 0",
                                              "lock DEFERMODE", "deferMode 1 refused"}));
    const std::vector<std::string> tail(calls.end() - 3, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"unlock DEFERMODE", "deferMode 1", "renderState ALPHATESTENABLE=0"}));
    for (const auto& s : spy->renderStates(from))
        EXPECT_NE(s.first, int(RS_ALPHATESTENABLE2));
    EXPECT_TRUE(effectChecks::restored(renderer));
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *effect, {PASS_FRAME | PASS_GLOW}));
    effect->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *effect, {0, false}));
}

// clearCyclotron: every slot free, every particle of the set away again.
TEST_F(Effect46Test, ResetFreesEverySlot)
{
    SmartPtr<Effect46> effect = makeEffect();
    effect->particleSize = 1.0f;
    renderOnce(*effect);
    ASSERT_GT(effect->particleList.getSize(), 0);
    effect->resetParticles();
    for (const Effect46Particle& slot : effect->particleList) {
        ASSERT_EQ(slot.life, 0);
        ASSERT_FALSE(slot.active);
    }
    for (int i = 0; i < effect->particles->getCount(); ++i) {
        ASSERT_EQ(effect->particles->getParticle(i)->size, 0.0f);
        ASSERT_EQ(effect->particles->getParticle(i)->position.y, 1000000.0f);
    }
    // The next frame reuses the freed slots from the first.
    const int size = effect->particleList.getSize();
    effect->emitMax = 3;
    renderOnce(*effect);
    EXPECT_EQ(effect->particleList.getSize(), size);
}

// A particle shows the disc its texture's alpha keeps (alpha > 3), in the particles' colour;
// the square's corners outside the disc keep the frame's grey.
TEST_F(Effect46Test, EachParticleShowsTheDiscTheAlphaTestKeeps)
{
    SmartPtr<Effect46> effect = makeEffect();
    effect->emitMax = 0;
    effect->radialSpeed = 0.0f;
    effect->turnSpeed = 0.0f;
    effect->particleList.add(live(Vector(0.0f, 0.0f, 10.0f), 50, 0.4f));
    startFrame(0xFF404040u);
    effect->render(nullptr, PASS_FRAME);
    const std::vector<std::uint32_t> picture = endFrame();
    // The square spans 0.4 x 2.003 of the half frame about the middle; the disc fills it to
    // the middle of its edges.
    const float half = 0.4f * 2.003f * 0.5f;
    const float in = half * 0.5f;
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::fromFractions(0.5f - in, 0.5f - in, 0.5f + in, 0.5f + in, width, height),
                                 0.1 * 255, 0.4 * 255, 0.1 * 255, 3));
    const float c0 = half * 0.85f, c1 = half * 0.98f;
    for (const auto& corner : {std::make_pair(-1.0f, -1.0f), std::make_pair(1.0f, -1.0f), std::make_pair(-1.0f, 1.0f),
                               std::make_pair(1.0f, 1.0f)}) {
        const float x0 = 0.5f + corner.first * c0, x1 = 0.5f + corner.first * c1;
        const float y0 = 0.5f + corner.second * c0, y1 = 0.5f + corner.second * c1;
        EXPECT_TRUE(pixels::meanNear(picture, width,
                                     pixels::fromFractions(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                                                           std::max(y0, y1), width, height),
                                     64, 64, 64, 1));
    }
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::fromFractions(0.0f, 0.0f, 0.05f, 0.05f, width, height), 64, 64,
                                 64, 1));
}
