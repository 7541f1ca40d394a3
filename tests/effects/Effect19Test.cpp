// The fountain and the bubble stream: their 10 ms steps, the sparks' fading and the fountain's
// restart, the bubbles' release and expiry, and what an additive or subtractive spark does to
// the picture.
#include "core/MathHelpers.h"
#include "effects/Effect19.h"
#include "effects/Effect22.h"
#include "scene/mesh/Material.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <vector>

namespace {

class Effect19Test : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        writeJpeg("Glowy", 64, 64, 0xFFFFFFFFu);
        writeJpeg("Bubble", 64, 64, 0xFFFFFFFFu);
        engineSrand(1234);
    }
    SmartPtr<Effect19> makeFountain()
    {
        SmartPtr<Effect19> fountain = new Effect19(renderer);
        fountain->init();
        return fountain;
    }
    SmartPtr<Effect22> makeBubbles()
    {
        SmartPtr<Effect22> bubbles = new Effect22(renderer);
        bubbles->init();
        return bubbles;
    }
    // Renders in a scene of its own.
    void renderOnce(EngineObject& effect, int pass = PASS_FRAME)
    {
        renderer->beginScene();
        effect.render(nullptr, pass);
        renderer->endScene();
    }
};

// Reference: the step loop's count of whole 10 ms steps, as float arithmetic gives it.
int stepsFor(double time, double stepTime)
{
    return int(float(time - stepTime) * 100.0f);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The fountain

TEST_F(Effect19Test, InitMakesTheSetItsMaterialsAndSeedsAtTheOrigin)
{
    SmartPtr<Effect19> fountain = makeFountain();
    EXPECT_EQ(fountain->time, 0.0);
    EXPECT_EQ(fountain->stepTime, 0.0);
    EXPECT_FALSE(fountain->allDone);
    ASSERT_TRUE(fountain->particles);
    EXPECT_EQ(fountain->particles->getCount(), 700);
    EXPECT_EQ(fountain->records.getSize(), 700);
    EXPECT_TRUE(fountain->emitter.equals(Matrix()));
    Mesh& mesh = *fountain->particles->getMesh();
    ASSERT_EQ(mesh.getMaterialCount(), 2);
    const int ops[] = {BLENDOP_ADD, BLENDOP_REVSUBTRACT};
    for (int i = 0; i < 2; ++i) {
        const Material& m = mesh.getMaterial(i);
        ASSERT_EQ(m.textureNames.getSize(), 1);
        EXPECT_STREQ(m.textureNames[0].getCString(), "Glowy");
        EXPECT_FALSE(m.twoSided);
        EXPECT_FALSE(m.lighting);
        EXPECT_EQ(m.srcBlend, BLEND_ONE);
        EXPECT_EQ(m.destBlend, BLEND_ONE);
        EXPECT_EQ(m.blendOp, ops[i]);
    }
    for (const Effect19Particle& spark : fountain->records) {
        EXPECT_LE(std::fabs(spark.position.x), 0.5f);
        EXPECT_LE(std::fabs(spark.position.z), 0.5f);
        EXPECT_EQ(spark.age, 0.0);
        EXPECT_FALSE(spark.done);
        EXPECT_EQ(spark.acceleration.y, -0.02f);
    }
}

// With a fixed seed the three kinds come near 1/2, 1/3 and 1/6, each with its size, material,
// colour and speed.
TEST_F(Effect19Test, SparkKindsComeInHalvesThirdsAndSixths)
{
    SmartPtr<Effect19> fountain = makeFountain();
    int small = 0, normal = 0, large = 0;
    for (const Effect19Particle& spark : fountain->records) {
        if (spark.size == 10.0f) {
            ++normal;
            EXPECT_EQ(spark.material, 0);
            EXPECT_EQ(spark.color.g, 0.5f);
            EXPECT_LE(spark.velocity.y, 2.1f + 1e-5f);
        } else if (spark.size == 8.0f) {
            ++small;
            EXPECT_EQ(spark.material, 0);
            EXPECT_EQ(spark.color.b, 0.0f);
            EXPECT_GE(spark.velocity.y, 0.13f - 1e-5f);
            EXPECT_LE(spark.velocity.y, 2.73f + 1e-5f);
        } else {
            ASSERT_EQ(spark.size, 20.0f);
            ++large;
            EXPECT_EQ(spark.material, 1);
            EXPECT_EQ(spark.color.b, 1.0f);
        }
    }
    EXPECT_NEAR(normal / 700.0, 1.0 / 2, 0.05);
    EXPECT_NEAR(small / 700.0, 1.0 / 3, 0.05);
    EXPECT_NEAR(large / 700.0, 1.0 / 6, 0.05);
}

// The random draws of one spark in their order: kind (one or two draws), z, y, x, then the
// velocity from r1, r2, r3.
TEST_F(Effect19Test, TheDrawsOfASparkComeInTheirOrder)
{
    SmartPtr<Effect19> fountain = makeFountain();
    engineSrand(99);
    fountain->setPosition(Vector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(fountain->emitter.getTranslation().z, 3.0f);
    engineSrand(99);
    int kind = randomBelow(3);
    if (kind == 2 && randomBelow(2) == 0)
        kind = 0;
    const float z = randomUnit() - 0.5f, y = randomUnit() - 0.5f, x = randomUnit() - 0.5f;
    const float r1 = randomUnit(), r2 = randomUnit(), r3 = randomUnit();
    const Effect19Particle& spark = fountain->records[0];
    EXPECT_EQ(spark.position.x, x);
    EXPECT_EQ(spark.position.y, y);
    EXPECT_EQ(spark.position.z, z);
    const float scale = kind == 1 ? 1.3f : 1.0f;
    EXPECT_FLOAT_EQ(spark.velocity.x, (2 * r3 - 1) / 1.5f * scale);
    EXPECT_FLOAT_EQ(spark.velocity.y, (2 * r2 + 0.1f) * scale);
    EXPECT_FLOAT_EQ(spark.velocity.z, (2 * r1 - 1) / 1.5f * scale);
}

// Whole 10 ms steps; the rest waits for the next update. A stopped fountain's clock stands.
TEST_F(Effect19Test, UpdatesTakeWholeTenMillisecondSteps)
{
    SmartPtr<Effect19> fountain = makeFountain();
    const struct {
        double dt;
        int steps;
    } frames[] = {{0.025, 2}, {0.004, 0}, {0.001, 1}, {0.0099, 0}, {0.0001, 1}, {-0.02, 0}, {0.05, 3}};
    double time = 0.0, stepTime = 0.0;
    double age = 0.0;
    for (const auto& f : frames) {
        SCOPED_TRACE(f.dt);
        time += f.dt;
        const int n = stepsFor(time, stepTime);
        ASSERT_EQ(n < 0 ? 0 : n, f.steps);
        stepTime += 0.01 * (n < 0 ? 0 : n);
        for (int i = 0; i < (n < 0 ? 0 : n); ++i)
            age += 0.01;
        fountain->update(f.dt);
        EXPECT_EQ(fountain->time, time);
        EXPECT_DOUBLE_EQ(fountain->stepTime, stepTime);
        EXPECT_DOUBLE_EQ(fountain->records[0].age, age);
    }
    EXPECT_NEAR(fountain->stepTime, 0.07, 1e-9) << "the frames add up to 70 ms";
    fountain->setRunning(false);
    fountain->update(0.5);
    EXPECT_NEAR(fountain->stepTime, 0.07, 1e-9);
    EXPECT_EQ(fountain->time, time);
}

// A new spark stays in its first step, then moves by its velocity, falls and fades; one of red 1
// is done after 195 steps (0.98^194 <= 0.02 < 0.98^193).
TEST_F(Effect19Test, ASparkRestsOneStepThenMovesAndFadesOutAfter195Steps)
{
    SmartPtr<Effect19> fountain = makeFountain();
    Effect19Particle& spark = fountain->records[0];
    const Vector start = spark.position;
    const Vector velocity = spark.velocity;
    fountain->update(0.01);
    EXPECT_EQ(spark.position.x, start.x);
    EXPECT_EQ(spark.position.y, start.y);
    EXPECT_EQ(spark.color.r, 1.0f);
    fountain->update(0.01);
    EXPECT_FLOAT_EQ(spark.position.y, start.y + velocity.y);
    EXPECT_FLOAT_EQ(spark.velocity.y, velocity.y - 0.02f);
    EXPECT_FLOAT_EQ(spark.color.r, 0.98f);

    Effect19Particle one;
    one.color.set(1.0f, 1.0f, 1.0f, 1.0f);
    int steps = 0;
    while (!one.done && steps < 1000) {
        one.step();
        ++steps;
    }
    EXPECT_EQ(steps, 195);
}

// Frames of 1 ms take a step every tenth frame; the fountain restarts only once every spark is
// done, not after a frame that took no step.
TEST_F(Effect19Test, ShortFramesDoNotRestartALiveFountain)
{
    SmartPtr<Effect19> fountain = makeFountain();
    const Vector origin = fountain->emitter.getTranslation();
    int frame = 0;
    while (!fountain->allDone && frame < 3000) {
        fountain->update(0.001);
        ++frame;
        if (frame % 97 == 0 || frame < 12) {
            renderOnce(*fountain);
            ASSERT_EQ(fountain->emitter.getTranslation().x, origin.x) << "frame " << frame;
        }
    }
    EXPECT_TRUE(fountain->allDone);
    EXPECT_NEAR(fountain->stepTime, 1.95, 0.015) << "195 steps of 10 ms";
    for (const Effect19Particle& spark : fountain->records)
        ASSERT_TRUE(spark.done);
    // A short frame keeps the verdict; the next render restarts at a point within +-50.
    fountain->update(0.001);
    EXPECT_TRUE(fountain->allDone);
    renderOnce(*fountain);
    const Vector moved = fountain->emitter.getTranslation();
    EXPECT_NE(moved.x, origin.x);
    EXPECT_LE(std::fabs(moved.x), 50.0f);
    EXPECT_LE(std::fabs(moved.y), 50.0f);
    EXPECT_LE(std::fabs(moved.z), 50.0f);
    for (const Effect19Particle& spark : fountain->records)
        ASSERT_FALSE(spark.done);
}

// Render copies every spark into its particle and draws under the emitter's matrix, in passes
// 1 and 16 only, while running.
TEST_F(Effect19Test, RenderCopiesTheSparksAndDrawsUnderTheEmitter)
{
    SmartPtr<Effect19> fountain = makeFountain();
    fountain->setPosition(Vector(7.0f, 8.0f, 9.0f));
    fountain->update(0.05);
    renderer->beginScene();
    const int from = spy->mark();
    fountain->render(nullptr, PASS_LAYER);
    renderer->endScene();
    const std::vector<RendererSpy::Call> world = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
    ASSERT_EQ(world.size(), 1u);
    EXPECT_EQ(world[0].index, 0);
    EXPECT_TRUE(world[0].matrix.equals(fountain->emitter));
    for (int i : {0, 350, 699}) {
        const Particle& p = *fountain->particles->getParticle(i);
        const Effect19Particle& spark = fountain->records[i];
        EXPECT_EQ(p.position.y, spark.position.y);
        EXPECT_EQ(p.color.r, spark.color.r);
        EXPECT_EQ(p.size, spark.size);
        EXPECT_EQ(p.material, spark.material);
    }
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *fountain, {PASS_FRAME | PASS_LAYER}));
    EXPECT_TRUE(effectChecks::restored(renderer));
    fountain->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *fountain, {0, false}));
}

// On a grey frame, a spark of material 0 (ADD) brightens its square, one of material 1
// (REVSUBTRACT) darkens it; outside the square the grey stays.
TEST_F(Effect19Test, AnAddedSparkBrightensAndASubtractedOneDarkens)
{
    const struct {
        int material;
        double level;
    } cases[] = {{0, 255.0}, {1, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.material);
        SmartPtr<Effect19> fountain = makeFountain();
        for (Effect19Particle& spark : fountain->records)
            spark.size = 0.0f;
        Effect19Particle& spark = fountain->records[0];
        spark.position.set(0.0f, 0.0f, 10.0f);
        spark.size = 0.25f;
        spark.material = c.material;
        spark.color.set(0.5f, 0.5f, 0.5f, 1.0f);
        startFrame(0xFF808080u);
        fountain->render(nullptr, PASS_FRAME);
        const std::vector<uint32_t> picture = endFrame();
        const pixels::Rect square = pixels::fromFractions(0.5f - 0.25f * 1.0015f * 0.9f, 0.5f - 0.25f * 1.0015f * 0.9f,
                                                          0.5f + 0.25f * 1.0015f * 0.9f, 0.5f + 0.25f * 1.0015f * 0.9f,
                                                          width, height);
        const double expected = c.material == 0 ? 128.0 + 127.5 : 128.0 - 127.5;
        EXPECT_TRUE(pixels::meanNear(picture, width, square, expected, expected, expected, 3));
        EXPECT_TRUE(pixels::meanNear(picture, width, pixels::fromFractions(0.0f, 0.0f, 0.15f, 0.15f, width, height),
                                     128, 128, 128, 1));
    }
}

// ---------------------------------------------------------------------------------------------
// The bubble stream

TEST_F(Effect19Test, BubblesStartExpiredWithTheirMaterial)
{
    SmartPtr<Effect22> bubbles = makeBubbles();
    EXPECT_EQ(bubbles->particles->getCount(), 700);
    ASSERT_EQ(bubbles->records.getSize(), 700);
    for (const Effect22Particle& bubble : bubbles->records) {
        EXPECT_TRUE(bubble.done);
        EXPECT_EQ(bubble.material, 0);
    }
    Mesh& mesh = *bubbles->particles->getMesh();
    ASSERT_EQ(mesh.getMaterialCount(), 1);
    EXPECT_STREQ(mesh.getMaterial(0).textureNames[0].getCString(), "Bubble");
    EXPECT_EQ(mesh.getMaterial(0).blendOp, BLENDOP_ADD);
    EXPECT_FALSE(mesh.getMaterial(0).twoSided);
}

// A release takes the first expired record with its random size, speed and lift (in that order
// of draws); with none expired nothing happens.
TEST_F(Effect19Test, AReleaseTakesTheFirstExpiredRecord)
{
    SmartPtr<Effect22> bubbles = makeBubbles();
    bubbles->records[0].done = false;
    bubbles->records[1].done = false;
    engineSrand(5);
    bubbles->release(Vector(1.0f, 2.0f, 3.0f));
    engineSrand(5);
    const float size = randomUnit() * 8.0f + 0.1f;
    const float speed = (randomUnit() + 0.1f) / 10.0f;
    const float lift = randomUnit() / 40.0f + 0.0066666668f;
    const Effect22Particle& bubble = bubbles->records[2];
    EXPECT_FALSE(bubble.done);
    EXPECT_EQ(bubble.size, size);
    EXPECT_EQ(bubble.velocity.y, speed);
    EXPECT_EQ(bubble.acceleration.y, lift);
    EXPECT_EQ(bubble.position.z, 3.0f);
    EXPECT_EQ(bubble.age, 0.0);
    EXPECT_EQ(bubble.color.a, 1.0f);
    EXPECT_TRUE(bubbles->records[3].done);

    // All alive: a thousand steps release nothing (no record starts over at age 0).
    for (Effect22Particle& b : bubbles->records) {
        b.done = false;
        b.age = 0.5;
    }
    bubbles->update(1.0);
    for (const Effect22Particle& b : bubbles->records)
        ASSERT_GT(b.age, 1.4);
}

// Steps release a bubble one time in five; a bubble rises from its first step on and is done
// once its age passes 7; it then draws with size 0 at its wobbling place.
TEST_F(Effect19Test, BubblesRiseExpireAfterSevenSecondsAndThenDrawWithSizeZero)
{
    SmartPtr<Effect22> bubbles = makeBubbles();
    bubbles->update(2.0);
    int live = 0;
    for (const Effect22Particle& b : bubbles->records)
        live += b.done ? 0 : 1;
    EXPECT_NEAR(live, 200 / 5, 15) << "about one release in five steps";

    Effect22Particle bubble;
    bubble.velocity.set(0.0f, 0.1f, 0.0f);
    bubble.acceleration.set(0.0f, 0.01f, 0.0f);
    bubble.step();
    EXPECT_EQ(bubble.position.y, 0.0f) << "no move in its first step";
    bubble.step();
    EXPECT_FLOAT_EQ(bubble.position.y, 0.1f);
    int steps = 2;
    while (!bubble.done && steps < 2000) {
        bubble.step();
        ++steps;
    }
    // Found done in the step that starts past 7 s, then aged once more.
    EXPECT_GT(bubble.age, 7.01);
    EXPECT_LT(bubble.age, 7.025);

    Effect22Particle& first = bubbles->records[0];
    first.done = true;
    first.size = 3.0f;
    first.age = 7.25;
    first.position.set(1.0f, 2.0f, 3.0f);
    Effect22Particle& second = bubbles->records[1];
    second.done = false;
    second.size = 3.0f;
    second.age = 0.5;
    second.position.set(1.0f, 2.0f, 3.0f);
    renderOnce(*bubbles, PASS_FRAME);
    const Particle& drawnFirst = *bubbles->particles->getParticle(0);
    const Particle& drawnSecond = *bubbles->particles->getParticle(1);
    EXPECT_EQ(drawnFirst.size, 0.0f);
    EXPECT_EQ(drawnSecond.size, 3.0f);
    EXPECT_FLOAT_EQ(drawnSecond.position.x, 1.0f + 6.3f * std::sin(6.0f));
    EXPECT_FLOAT_EQ(drawnSecond.position.y, 2.0f + 6.3f * std::cos(6.5f));
    EXPECT_FLOAT_EQ(drawnSecond.position.z, 3.0f + 6.3f * std::sin(7.5f));
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *bubbles, {PASS_FRAME | PASS_LAYER}));
    EXPECT_TRUE(effectChecks::restored(renderer));
}
