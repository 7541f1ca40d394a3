// The particle fields: the step clock, emitters and the four fields, stepping forward and back,
// the records bound to scene objects, and how the set is drawn.
#include "core/MathHelpers.h"
#include "effects/Effect48.h"
#include "scene/mesh/Material.h"
#include "scene/nodes/OneMesh.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

class Effect48Test : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        writeJpeg("particle_dust", 8, 8, 0xFFFFFFFFu);
        engineSrand(1234);
    }

    SmartPtr<Effect48> makeEffect()
    {
        SmartPtr<Effect48> effect = new Effect48(renderer);
        effect->init();
        return effect;
    }

    // A scene object at `at`, scaled uniformly by `scale` (the fields' radius), with a mesh of
    // `triangles` triangles when above 0: triangle t has corners c = 0, 1, 2 at (t, c, 0) with
    // normals (0, 0, 1 + 3t + c).
    static SmartPtr<OneMesh> node(const Vector& at, float scale = 1.0f, int triangles = 0)
    {
        SmartPtr<Mesh> mesh;
        if (triangles > 0) {
            mesh = new Mesh();
            for (int t = 0; t < triangles; ++t)
                for (int c = 0; c < 3; ++c) {
                    mesh->vertices.add(Vector(float(t), float(c), 0.0f));
                    mesh->normals.add(Vector(0.0f, 0.0f, float(1 + 3 * t + c)));
                }
            for (int t = 0; t < triangles; ++t) {
                Triangle triangle;
                triangle.setVertices(3 * t, 3 * t + 1, 3 * t + 2).normalsFromVertices();
                mesh->triangles.add(triangle);
            }
        }
        SmartPtr<OneMesh> object = new OneMesh(mesh, "object");
        object->setScale(Vector(scale, scale, scale));
        object->setTranslation(at);
        object->setDirty();
        return object;
    }

    void renderOnce(Effect48& effect, int pass)
    {
        renderer->beginScene();
        orthoCamera();
        effect.render(nullptr, pass);
        renderer->endScene();
    }
};

bool parked(const Vector& p)
{
    return p.x == Effect48Particle::kParked && p.y == Effect48Particle::kParked && p.z == Effect48Particle::kParked;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Init and the step clock

TEST_F(Effect48Test, InitParksTwoThousandSlotsAndSetsTheDefaults)
{
    SmartPtr<Effect48> effect = makeEffect();
    ASSERT_TRUE(effect->particles);
    EXPECT_EQ(effect->particles->getCount(), 2000);
    ASSERT_EQ(effect->particleList.getSize(), 2000);
    bool sizesDiffer = false;
    for (const Effect48Particle& slot : effect->particleList) {
        ASSERT_TRUE(parked(slot.position));
        ASSERT_GE(slot.size, 0.0f);
        ASSERT_LE(slot.size, 1.0f);
        ASSERT_EQ(slot.life, 0);
        ASSERT_EQ(slot.color.r, 1.0f);
        ASSERT_EQ(slot.velocity.lengthSquared(), 0.0f);
        sizesDiffer = sizesDiffer || slot.size != effect->particleList[0].size;
    }
    EXPECT_TRUE(sizesDiffer) << "random sizes";
    const Material& material = effect->particles->getMesh()->getMaterial(0);
    ASSERT_EQ(material.textureNames.getSize(), 1);
    EXPECT_STREQ(material.textureNames[0].getCString(), "particle_dust");
    EXPECT_FALSE(material.lighting);
    EXPECT_FALSE(material.twoSided);
    EXPECT_EQ(material.srcBlend, BLEND_SRCALPHA);
    EXPECT_EQ(material.destBlend, BLEND_INVSRCALPHA);
    EXPECT_EQ(material.blendOp, BLENDOP_ADD);
    EXPECT_EQ(effect->time, 0.0);
    EXPECT_EQ(effect->simTime, 0.0);
    EXPECT_EQ(effect->nextParticle, 0);
    EXPECT_EQ(effect->sizeFactor, 1.0f);
    EXPECT_EQ(effect->color.g, 1.0f);
    EXPECT_EQ(effect->texture, nullptr);
    EXPECT_EQ(effect->newtonConstant, 0.0981f);
    EXPECT_EQ(effect->renderType, 0);
    EXPECT_EQ(effect->timeScale, 1.0f);

    // A second init makes a new set of the same count; the list stays one slot per particle.
    effect->init();
    EXPECT_EQ(effect->particles->getCount(), 2000);
    EXPECT_EQ(effect->particleList.getSize(), 2000);
}

// Whole milliseconds, then whole steps, toward zero; simTime takes the whole backlog; at most
// 20 steps either way, also for a jump too large for an integer count of milliseconds.
TEST_F(Effect48Test, TheStepClockTakesWholeStepsClampedToTwenty)
{
    const struct {
        double dt;
        int steps;
        double simTime;
    } cases[] = {{0.0099, 0, 0.0}, {0.025, 2, 0.02}, {-0.019, -1, -0.01}, {5.0, 20, 5.0},
                 {-1.0, -20, -1.0}, {0.2, 20, 0.2},  {1e7, 20, 1e7},      {-1e9, -20, -1e9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dt);
        double simTime = 0.0;
        EXPECT_EQ(Effect48::takeSteps(c.dt, simTime), c.steps);
        EXPECT_NEAR(simTime, c.simTime, 1e-9 * (1.0 + std::fabs(c.simTime)));
    }
    // The remainder of a short frame counts with the next.
    double simTime = 0.0;
    EXPECT_EQ(Effect48::takeSteps(0.0099, simTime), 0);
    EXPECT_EQ(Effect48::takeSteps(0.0099 + 0.0002, simTime), 1);
    EXPECT_NEAR(simTime, 0.01, 1e-12);

    // Through update: time scaled, every slot stepped; a stopped effect stands still.
    SmartPtr<Effect48> effect = makeEffect();
    effect->timeScale = 2.0f;
    effect->update(2.5);
    EXPECT_EQ(effect->time, 5.0);
    EXPECT_NEAR(effect->simTime, 5.0, 1e-9);
    EXPECT_EQ(effect->particleList[1999].life, 20);
    effect->setRunning(false);
    effect->update(1.0);
    EXPECT_EQ(effect->time, 5.0);
    EXPECT_EQ(effect->particleList[0].life, 20);
}

// ---------------------------------------------------------------------------------------------
// Fields

// The edges of each field's volume, and a particle on a Newton centre.
TEST_F(Effect48Test, FieldEdges)
{
    SmartPtr<Effect48> effect = makeEffect();
    const Vector v(0.5f, 0.0f, 0.0f);
    struct Case {
        const char* what;
        void (*add)(Effect48&, const SmartPtr<OneMesh>&);
        Vector p;
        Vector expected;
    };
    // Force: a cube of half side 2 about (5, 0, 0) pushing along y by 3.
    // Twirl and accel: radius 2 about the origin; accel factor 2, falloff 0 or 1.
    const Case cases[] = {
        {"force, local x = 1", [](Effect48& e, const SmartPtr<OneMesh>& o) { e.addForceField(o, 3.0f, 9.0f); },
         Vector(7.0f, 0.0f, 0.0f), Vector(0.0f, 3.0f, 0.0f)},
        {"force, local x = -1, y = 1", [](Effect48& e, const SmartPtr<OneMesh>& o) { e.addForceField(o, 3.0f, 9.0f); },
         Vector(3.0f, 2.0f, 0.0f), Vector(0.0f, 3.0f, 0.0f)},
        {"force, outside", [](Effect48& e, const SmartPtr<OneMesh>& o) { e.addForceField(o, 3.0f, 9.0f); },
         Vector(7.01f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 0.0f)},
        {"twirl, at the radius", [](Effect48& e, const SmartPtr<OneMesh>& o) { e.addTwirlField(o, 50.0f, 50.0f, 0.0f); },
         Vector(2.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 0.0f)},
        {"accel falloff 0, inside", [](Effect48& e, const SmartPtr<OneMesh>& o) { e.addAccelField(o, 2.0f, 0.0f); },
         Vector(1.9f, 0.0f, 0.0f), Vector(1.0f, 0.0f, 0.0f)},
        {"accel falloff 0, at the radius", [](Effect48& e, const SmartPtr<OneMesh>& o) { e.addAccelField(o, 2.0f, 0.0f); },
         Vector(2.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 0.0f)},
        {"accel falloff 1, half way out", [](Effect48& e, const SmartPtr<OneMesh>& o) { e.addAccelField(o, 2.0f, 1.0f); },
         Vector(0.0f, 3.0f, 0.0f), Vector(0.5f, 0.0f, 0.0f)},
        {"accel falloff 1, beyond", [](Effect48& e, const SmartPtr<OneMesh>& o) { e.addAccelField(o, 2.0f, 1.0f); },
         Vector(0.0f, 0.0f, 4.0f), Vector(0.0f, 0.0f, 0.0f)},
        {"newton, on the centre", [](Effect48& e, const SmartPtr<OneMesh>& o) { e.addNewtonField(o, 1.0f); },
         Vector(0.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 0.0f)},
        // strength 2 x k 0.0981 / distance 2, toward the centre.
        {"newton, at distance 2", [](Effect48& e, const SmartPtr<OneMesh>& o) { e.addNewtonField(o, 2.0f); },
         Vector(0.0f, 2.0f, 0.0f), Vector(0.0f, -0.0981f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmartPtr<Effect48> fresh = makeEffect();
        const bool force = std::string(c.what).find("force") == 0;
        c.add(*fresh, node(force ? Vector(5.0f, 0.0f, 0.0f) : Vector(0.0f, 0.0f, 0.0f), 2.0f));
        fresh->takeWorldMatrices();
        const Vector a = fresh->fieldAcceleration(c.p, v);
        EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z));
        EXPECT_NEAR(a.x, c.expected.x, 1e-6);
        EXPECT_NEAR(a.y, c.expected.y, 1e-6);
        EXPECT_NEAR(a.z, c.expected.z, 1e-6);
    }
    // Inside the twirl's radius the particle turns about the vertical axis by (inner + dist x
    // (outer - inner) / r) / 100; a positive push drifts it outward, a negative one inward.
    const Vector p(1.0f, 0.0f, 0.0f);
    for (const float push : {0.0f, 1.0f, -0.5f}) {
        SCOPED_TRACE(push);
        SmartPtr<Effect48> twirl = makeEffect();
        twirl->addTwirlField(node(Vector(0.0f, 0.0f, 0.0f), 2.0f), 40.0f, 80.0f, push);
        twirl->takeWorldMatrices();
        const Vector turned = p + twirl->fieldAcceleration(p, v);
        // (40 + 1 x 40 / 2) / 100 = 0.6 radians; the push moves along the radius it came from.
        const double pushed = 2.0 * std::sin(0.3) * push;
        EXPECT_NEAR(turned.x, std::sin(std::atan2(1.0, 0.0) + 0.6) + pushed, 1e-5);
        EXPECT_NEAR(turned.z, std::cos(std::atan2(1.0, 0.0) + 0.6), 1e-5);
        EXPECT_EQ(turned.y, 0.0f);
    }
}

// Newton, force and twirl fields do not read the velocity: 50 steps forward and 50 back bring
// every particle back; a particle on the Newton centre stays finite.
TEST_F(Effect48Test, FiftyStepsForwardAndBackRestoreThePositions)
{
    SmartPtr<Effect48> effect = makeEffect();
    effect->addNewtonField(node(Vector(0.0f, 0.0f, 0.0f)), 0.5f);
    effect->addForceField(node(Vector(3.0f, 0.0f, 0.0f), 2.0f), 0.01f, 0.0f);
    effect->addTwirlField(node(Vector(0.0f, 0.0f, 0.0f), 6.0f), 5.0f, 1.0f, 0.05f);
    effect->takeWorldMatrices();
    std::vector<Vector> start;
    for (int i = 0; i < 60; ++i) {
        Effect48Particle& slot = effect->particleList[i];
        // Off the force cube's faces: where rounding could tip a particle in or out of it.
        slot.position.set(float(i % 7) - 3.37f, float(i % 5) - 2.29f, float(i % 3) * 2.0f - 2.13f);
        slot.velocity.set(0.01f * float(i % 4), 0.02f, -0.01f * float(i % 3));
        start.push_back(slot.position);
    }
    effect->particleList[60].position.set(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 50; ++i)
        effect->stepForward();
    EXPECT_EQ(effect->particleList[0].life, 50);
    EXPECT_GT((effect->particleList[10].position - start[10]).length(), 0.1f) << "the fields moved it";
    for (int i = 0; i < 50; ++i)
        effect->stepBackward();
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        const Vector& p = effect->particleList[i].position;
        EXPECT_NEAR(p.x, start[size_t(i)].x, 1e-3);
        EXPECT_NEAR(p.y, start[size_t(i)].y, 1e-3);
        EXPECT_NEAR(p.z, start[size_t(i)].z, 1e-3);
        EXPECT_EQ(effect->particleList[i].life, 0);
    }
    const Vector& centre = effect->particleList[60].position;
    EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z));
}

// clearParticles parks every slot at life 0; one step back then takes every slot below 0 at
// once, and nextParticle, moved back once per slot, returns to 0.
TEST_F(Effect48Test, AStepBackAfterAClearParksEverySlot)
{
    SmartPtr<Effect48> effect = makeEffect();
    SmartPtr<OneMesh> source = node(Vector(0.0f, 0.0f, 0.0f), 1.0f, 4);
    effect->addEmitter(source);
    effect->setEmitterRate(source, 7.0f);
    effect->setEmitterSpeed(source, 0.1f);
    effect->update(0.2);
    ASSERT_NE(effect->nextParticle, 0);
    effect->clearParticles();
    EXPECT_EQ(effect->nextParticle, 0);
    for (const Effect48Particle& slot : effect->particleList) {
        ASSERT_EQ(slot.life, 0);
        ASSERT_TRUE(parked(slot.position));
    }
    effect->stepBackward();
    EXPECT_EQ(effect->nextParticle, 0);
    for (const Effect48Particle& slot : effect->particleList) {
        ASSERT_EQ(slot.life, -1);
        // Parked, then moved back by its own velocity.
        ASSERT_NEAR(slot.position.x, Effect48Particle::kParked - slot.velocity.x, 0.1);
    }
}

// ---------------------------------------------------------------------------------------------
// Emitters

// rate 0.25: one particle in about a quarter of the steps; 2.5: 0, 1 or 2 per step, 2 when
// randomUnit x 2.5 >= 2 (a fifth of the steps).
TEST_F(Effect48Test, EmitterRatesGiveTheirCounts)
{
    const struct {
        float rate;
        double mean;
        int most;
    } cases[] = {{0.25f, 0.25, 1}, {2.5f, 0.8, 2}, {0.0f, 0.0, 0}, {0.99f, 0.99, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        Effect48Emitter emitter;
        emitter.rate = c.rate;
        int total = 0, largest = 0, twos = 0;
        const int steps = 4000;
        for (int i = 0; i < steps; ++i) {
            const int n = emitter.drawCount(2000);
            ASSERT_GE(n, 0);
            total += n;
            largest = std::max(largest, n);
            twos += n == 2 ? 1 : 0;
        }
        EXPECT_NEAR(double(total) / steps, c.mean, 0.05);
        EXPECT_EQ(largest, c.most);
        if (c.rate == 2.5f) {
            EXPECT_NEAR(double(twos) / steps, 0.2, 0.03);
        }
    }
    // A huge rate is capped at a turn of the ring.
    Effect48Emitter flood;
    flood.rate = 1e20f;
    EXPECT_LE(flood.drawCount(2000), 2000);

    // Through the effect: a step with rate 2.5 moves the ring by 0 to 2.
    SmartPtr<Effect48> effect = makeEffect();
    SmartPtr<OneMesh> source = node(Vector(0.0f, 0.0f, 0.0f), 1.0f, 3);
    effect->addEmitter(source);
    effect->setEmitterRate(source, 2.5f);
    effect->takeWorldMatrices();
    for (int i = 0; i < 50; ++i) {
        const int before = effect->nextParticle;
        effect->stepForward();
        const int moved = effect->nextParticle - before;
        ASSERT_GE(moved, 0);
        ASSERT_LE(moved, 2);
    }
}

// A spawn takes triangle randomBelow(n - 1), then corner randomBelow(2), moved by the world
// matrix; its velocity is the corner's normal turned by the matrix times the speed.
TEST_F(Effect48Test, ASpawnLiesOnCornerZeroOrOneOfTheTrianglesButTheLast)
{
    SmartPtr<Effect48> effect = makeEffect();
    const int triangles = 4;
    SmartPtr<OneMesh> source = node(Vector(10.0f, 20.0f, 30.0f), 2.0f, triangles);
    effect->addEmitter(source);
    effect->setEmitterRate(source, 0.5f);
    effect->setEmitterSpeed(source, 3.0f);
    effect->takeWorldMatrices();
    const Effect48Emitter& emitter = effect->emitters[0];

    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 400; ++i) {
        const unsigned seed = 100u + unsigned(i);
        engineSrand(seed);
        const int t = randomBelow(triangles - 1);
        const int c = randomBelow(2);
        engineSrand(seed);
        Vector p, v;
        ASSERT_TRUE(emitter.drawSpawn(p, v));
        EXPECT_EQ(p.x, 10.0f + 2.0f * float(t));
        EXPECT_EQ(p.y, 20.0f + 2.0f * float(c));
        EXPECT_EQ(p.z, 30.0f);
        EXPECT_EQ(v.z, 2.0f * float(1 + 3 * t + c) * 3.0f);
        seen.insert({t, c});
    }
    EXPECT_EQ(seen.size(), size_t(2 * (triangles - 1)));

    // Through a step: the ring slot gets the spawn with size 1 and white, its life unchanged.
    effect->particleList[0].life = 7;
    effect->particleList[0].size = 0.25f;
    effect->setEmitterRate(source, 0.99f);
    while (effect->nextParticle == 0)
        effect->stepForward();
    const Effect48Particle& slot = effect->particleList[0];
    EXPECT_EQ(slot.size, 1.0f);
    EXPECT_EQ(slot.color.b, 1.0f);
    EXPECT_GE(slot.life, 8);
    EXPECT_FALSE(parked(slot.position));
}

// An object without geometry, or with fewer than two triangles, emits nothing and draws no
// random number; the ring wraps at the list's end.
TEST_F(Effect48Test, EmittersThatCannotSpawnAndTheRingsWrap)
{
    for (int triangles : {0, 1}) {
        SCOPED_TRACE(triangles);
        SmartPtr<Effect48> effect = makeEffect();
        SmartPtr<OneMesh> source = node(Vector(0.0f, 0.0f, 0.0f), 1.0f, triangles);
        effect->addEmitter(source);
        effect->setEmitterRate(source, 5.0f);
        effect->takeWorldMatrices();
        Vector p, v;
        engineSrand(3);
        const int first = engineRand();
        engineSrand(3);
        EXPECT_FALSE(effect->emitters[0].drawSpawn(p, v));
        EXPECT_EQ(engineRand(), first) << "no random number drawn";
        effect->update(0.2);
        EXPECT_EQ(effect->nextParticle, 0);
        for (const Effect48Particle& slot : effect->particleList)
            ASSERT_TRUE(parked(slot.position));
    }

    SmartPtr<Effect48> effect = makeEffect();
    SmartPtr<OneMesh> source = node(Vector(0.0f, 0.0f, 0.0f), 1.0f, 2);
    effect->addEmitter(source);
    effect->setEmitterRate(source, 0.99f);
    effect->takeWorldMatrices();
    effect->nextParticle = 1999;
    while (effect->nextParticle == 1999)
        effect->stepForward();
    EXPECT_EQ(effect->nextParticle, 0);
    EXPECT_FALSE(parked(effect->particleList[1999].position));
}

// ---------------------------------------------------------------------------------------------
// Records

// One record per object and kind; a new emitter starts at rate and speed 0; setters and
// removal of an unbound object do nothing; removal moves the last record into the gap.
TEST_F(Effect48Test, RecordsAreOnePerObjectAndTheLastFillsAGap)
{
    SmartPtr<Effect48> effect = makeEffect();
    SmartPtr<OneMesh> a = node(Vector(1.0f, 0.0f, 0.0f));
    SmartPtr<OneMesh> b = node(Vector(2.0f, 0.0f, 0.0f));
    SmartPtr<OneMesh> c = node(Vector(3.0f, 0.0f, 0.0f));
    SmartPtr<OneMesh> unbound = node(Vector(4.0f, 0.0f, 0.0f));

    effect->addEmitter(a);
    effect->addEmitter(a);
    ASSERT_EQ(effect->emitters.getSize(), 1);
    EXPECT_EQ(effect->emitters[0].rate, 0.0f);
    EXPECT_EQ(effect->emitters[0].speed, 0.0f);
    EXPECT_TRUE(effect->emitters[0].worldMatrix.equals(Matrix()));
    effect->setEmitterRate(unbound, 3.0f);
    effect->setEmitterSpeed(unbound, 3.0f);
    EXPECT_EQ(effect->emitters[0].rate, 0.0f);
    effect->removeEmitter(unbound);
    EXPECT_EQ(effect->emitters.getSize(), 1);
    effect->addEmitter(SmartPtr<OneMesh>());
    EXPECT_EQ(effect->emitters.getSize(), 1) << "no object, no emitter";

    // Adding again keeps the first values.
    effect->addNewtonField(a, 1.0f);
    effect->addNewtonField(a, 9.0f);
    ASSERT_EQ(effect->newtonFields.getSize(), 1);
    EXPECT_EQ(effect->newtonFields[0].strength, 1.0f);

    // Removing the first of three leaves the third first, for every kind.
    effect->addEmitter(b);
    effect->addEmitter(c);
    effect->removeEmitter(a);
    ASSERT_EQ(effect->emitters.getSize(), 2);
    EXPECT_EQ(effect->findEmitter(c), 0);
    EXPECT_EQ(effect->findEmitter(b), 1);
    EXPECT_EQ(effect->findEmitter(a), -1);

    struct Kind {
        const char* name;
        void (*add)(Effect48&, const SmartPtr<OneMesh>&);
        void (*remove)(Effect48&, const SmartPtr<OneMesh>&);
        int (*find)(const Effect48&, const SmartPtr<OneMesh>&);
        int (*count)(const Effect48&);
    };
    const Kind kinds[] = {
        {"newton", [](Effect48& e, const SmartPtr<OneMesh>& o) { e.addNewtonField(o, 1.0f); },
         [](Effect48& e, const SmartPtr<OneMesh>& o) { e.removeNewtonField(o); },
         [](const Effect48& e, const SmartPtr<OneMesh>& o) { return e.findNewtonField(o); },
         [](const Effect48& e) { return e.newtonFields.getSize(); }},
        {"force", [](Effect48& e, const SmartPtr<OneMesh>& o) { e.addForceField(o, 1.0f, 2.0f); },
         [](Effect48& e, const SmartPtr<OneMesh>& o) { e.removeForceField(o); },
         [](const Effect48& e, const SmartPtr<OneMesh>& o) { return e.findForceField(o); },
         [](const Effect48& e) { return e.forceFields.getSize(); }},
        {"accel", [](Effect48& e, const SmartPtr<OneMesh>& o) { e.addAccelField(o, 1.0f, 2.0f); },
         [](Effect48& e, const SmartPtr<OneMesh>& o) { e.removeAccelField(o); },
         [](const Effect48& e, const SmartPtr<OneMesh>& o) { return e.findAccelField(o); },
         [](const Effect48& e) { return e.accelFields.getSize(); }},
        {"twirl", [](Effect48& e, const SmartPtr<OneMesh>& o) { e.addTwirlField(o, 1.0f, 2.0f, 3.0f); },
         [](Effect48& e, const SmartPtr<OneMesh>& o) { e.removeTwirlField(o); },
         [](const Effect48& e, const SmartPtr<OneMesh>& o) { return e.findTwirlField(o); },
         [](const Effect48& e) { return e.twirlFields.getSize(); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        SmartPtr<Effect48> fresh = makeEffect();
        for (const SmartPtr<OneMesh>& object : {a, b, c, a})
            kind.add(*fresh, object);
        ASSERT_EQ(kind.count(*fresh), 3);
        kind.remove(*fresh, unbound);
        ASSERT_EQ(kind.count(*fresh), 3);
        kind.remove(*fresh, a);
        EXPECT_EQ(kind.count(*fresh), 2);
        EXPECT_EQ(kind.find(*fresh, c), 0);
        EXPECT_EQ(kind.find(*fresh, b), 1);
    }
}

// A record keeps its object alive: a scene that lets it go leaves no dangling record, and
// removing the record lets the object go.
TEST_F(Effect48Test, ARecordHoldsItsObject)
{
    SmartPtr<Effect48> effect = makeEffect();
    SmartPtr<OneMesh> object = node(Vector(1.0f, 2.0f, 3.0f), 1.0f, 3);
    OneMesh* raw = object.get();
    effect->addEmitter(object);
    effect->addTwirlField(object, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(raw->getRefCount(), 3);
    object = SmartPtr<OneMesh>();
    EXPECT_EQ(raw->getRefCount(), 2);
    effect->update(0.05);
    EXPECT_EQ(effect->emitters[0].worldMatrix.getTranslation().y, 2.0f);
    effect->removeTwirlField(effect->emitters[0].mesh);
    EXPECT_EQ(raw->getRefCount(), 1);
}

// Every update takes each record's world matrix anew, also when no step is due: the force
// field's inverse and direction, the accel and twirl fields' radius follow their objects.
TEST_F(Effect48Test, WorldMatricesAreTakenEveryUpdate)
{
    SmartPtr<Effect48> effect = makeEffect();
    SmartPtr<OneMesh> object = node(Vector(1.0f, 0.0f, 0.0f), 2.0f);
    effect->addForceField(object, 1.0f, 0.0f);
    effect->addAccelField(object, 1.0f, 0.0f);
    effect->addTwirlField(object, 1.0f, 1.0f, 0.0f);
    effect->update(0.001);
    EXPECT_EQ(effect->accelFields[0].radius, 2.0f);
    EXPECT_EQ(effect->twirlFields[0].radius, 2.0f);
    EXPECT_EQ(effect->forceFields[0].direction.y, 1.0f);
    EXPECT_EQ(effect->forceFields[0].inverseMatrix.m[0][0], 0.5f);
    EXPECT_EQ(effect->forceFields[0].extra, 0.0f);

    // Turned a quarter about z and scaled by 3: the y axis lies along -x.
    object->setScale(Vector(3.0f, 3.0f, 3.0f));
    object->setRotation(Quaternion(0.0f, 0.0f, 1.0f, 1.5707964f));
    object->setDirty();
    effect->update(0.001);
    EXPECT_EQ(effect->simTime, 0.0) << "no step was due";
    EXPECT_NEAR(effect->accelFields[0].radius, 3.0f, 1e-5);
    EXPECT_NEAR(effect->twirlFields[0].radius, 3.0f, 1e-5);
    EXPECT_NEAR(effect->forceFields[0].direction.x, -1.0f, 1e-5);
    EXPECT_NEAR(effect->forceFields[0].direction.y, 0.0f, 1e-5);
}

// ---------------------------------------------------------------------------------------------
// Drawing

// The render type's blend factors, locked around the draw with the texture binding and the
// defer mode; everything unlocked after, alpha testing (state 8) off and the view set back.
TEST_F(Effect48Test, RenderBlendsByTheRenderTypeAndReleasesItsLocks)
{
    const struct {
        int renderType;
        int src, dest;
    } cases[] = {{1, BLEND_ONE, BLEND_ONE},
                 {2, BLEND_DESTCOLOR, BLEND_ZERO},
                 {3, BLEND_DESTCOLOR, BLEND_ONE},
                 {0, BLEND_SRCALPHA, BLEND_INVSRCALPHA},
                 {7, BLEND_SRCALPHA, BLEND_INVSRCALPHA}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renderType);
        SmartPtr<Effect48> effect = makeEffect();
        effect->renderType = c.renderType;
        renderer->beginScene();
        Matrix camera;
        camera.setTranslation(1.0f, 2.0f, -30.0f);
        renderer->setViewTransform(camera);
        const int from = spy->mark();
        effect->render(nullptr, PASS_FRAME);
        const std::vector<std::pair<int, std::uint32_t>> states = spy->renderStates(from);
        renderer->endScene();
        std::vector<std::uint32_t> src, dest;
        for (const auto& s : states) {
            if (s.first == RS_SRCBLEND)
                src.push_back(s.second);
            if (s.first == RS_DESTBLEND)
                dest.push_back(s.second);
            EXPECT_NE(s.first, int(RS_ALPHATESTENABLE2));
        }
        // The material's own factors were refused: only the effect's reached the renderer.
        EXPECT_EQ(src, std::vector<std::uint32_t>{std::uint32_t(c.src)});
        EXPECT_EQ(dest, std::vector<std::uint32_t>{std::uint32_t(c.dest)});
        EXPECT_EQ(spy->lockOrder(from),
                  (std::vector<std::string>{"lock SRCBLEND", "lock DESTBLEND", "lock TEXTURE", "lock DEFERMODE",
                                            "unlock DEFERMODE", "unlock SRCBLEND", "unlock DESTBLEND",
                                            "unlock TEXTURE"}));
        EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TEXTURE}),
                  (std::vector<std::string>{"setTexture 0 null", "setTexture 1 null", "setTexture 0 #1 refused"}));
        for (int lock : {int(RS_SRCBLEND), int(RS_DESTBLEND), int(CHANGEABLE_DEFERMODE), int(CHANGEABLE_TEXTURE)})
            EXPECT_TRUE(renderer->isStateChangeable(lock)) << lock;
        EXPECT_EQ(spy->pendingRenderState(RS_ALPHATESTENABLE), 0u);
        EXPECT_EQ(spy->pendingRenderState(RS_LIGHTING), 0u);
        EXPECT_TRUE(renderer->getViewTransform().equals(camera));
        EXPECT_TRUE(renderer->getObjectTransform(0).equals(Matrix()));
        EXPECT_TRUE(effectChecks::restored(renderer));
        EXPECT_GT(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0);
    }
}

// Pass 1 copies the slots into the set and draws; pass 4 draws that display again without a
// rebuild; other passes and a stopped effect draw nothing.
TEST_F(Effect48Test, PassFourDrawsWhatPassOneBuilt)
{
    SmartPtr<Effect48> effect = makeEffect();
    effect->sizeFactor = 2.0f;
    effect->color.set(0.5f, 0.25f, 1.0f, 0.5f);
    Effect48Particle& slot = effect->particleList[5];
    slot.position.set(0.1f, 0.2f, 10.0f);
    slot.size = 0.125f;
    slot.color.set(1.0f, 1.0f, 0.5f, 1.0f);
    renderOnce(*effect, PASS_FRAME);
    const Particle& drawn = *effect->particles->getParticle(5);
    EXPECT_EQ(drawn.position.x, 0.1f);
    EXPECT_EQ(drawn.size, 0.25f);
    EXPECT_EQ(drawn.angle, 0.0f);
    EXPECT_EQ(drawn.material, 0);
    EXPECT_EQ(drawn.color.g, 0.25f);
    EXPECT_EQ(drawn.color.b, 0.5f);
    EXPECT_EQ(drawn.color.a, 0.5f);
    effect->particles->buildDisplayList();
    ASSERT_FALSE(effect->particles->isDirty());
    const Vector corner = effect->particles->getMesh()->vertices[5 * 4];

    slot.position.set(0.3f, 0.3f, 10.0f);
    renderer->beginScene();
    orthoCamera();
    const int from = spy->mark();
    effect->render(nullptr, PASS_GLOW);
    renderer->endScene();
    EXPECT_GT(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0);
    EXPECT_FALSE(effect->particles->isDirty()) << "pass 4 handed out no particle";
    EXPECT_EQ(effect->particles->getMesh()->vertices[5 * 4].x, corner.x);

    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *effect, {PASS_FRAME | PASS_GLOW}));
    effect->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *effect, {0, false}));
}

// Untextured (no texture given) and additive: a slot's square shows its colour times the
// effect's colour on black; elsewhere black stays.
TEST_F(Effect48Test, AnAdditiveUntexturedSquareShowsItsColor)
{
    SmartPtr<Effect48> effect = makeEffect();
    effect->renderType = 1;
    effect->color.set(0.5f, 0.25f, 1.0f, 1.0f);
    Effect48Particle& slot = effect->particleList[0];
    slot.position.set(0.0f, 0.0f, 10.0f);
    slot.size = 0.2f;
    startFrame(0xFF000000u);
    effect->render(nullptr, PASS_FRAME);
    const std::vector<std::uint32_t> picture = endFrame();
    const float h = 0.2f * 2.003f * 0.5f * 0.8f;
    const pixels::Rect square = pixels::fromFractions(0.5f - h, 0.5f - h, 0.5f + h, 0.5f + h, width, height);
    EXPECT_TRUE(pixels::meanNear(picture, width, square, 127.5, 63.75, 255.0, 3));
    const float o = 0.2f * 2.003f * 0.5f * 1.2f;
    EXPECT_TRUE(pixels::darkOutside(picture, width, height,
                                    pixels::fromFractions(0.5f - o, 0.5f - o, 0.5f + o, 0.5f + o, width, height)));
}
