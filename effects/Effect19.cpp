/*
 * Runs a spark fountain on top of SteppedParticleEffect. reseed fills one record per particle.
 * stepRecords advances every record and reports whether all are done. render copies the records
 * into the particle set before drawing. When allDone is set, render moves the emitter to a random
 * point, which reseeds and restarts the fountain.
 */
#include "effects/Effect19.h"

#include "core/MathHelpers.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

#include <algorithm>

namespace {

// Three draws of randomUnit() - 0.5, the first for z, then y, then x.
Vector randomOffset()
{
    const float z = randomUnit() - 0.5f;
    const float y = randomUnit() - 0.5f;
    const float x = randomUnit() - 0.5f;
    return Vector(x, y, z);
}

} // namespace

Effect19::Effect19(Renderer* owner) : SteppedParticleEffect(owner) {}

Effect19::~Effect19() = default;

void Effect19::init()
{
    startOver();
    addMaterial("Glowy", BLENDOP_ADD);
    addMaterial("Glowy", BLENDOP_REVSUBTRACT);
    particles->addParticles(PARTICLE_COUNT);
    setPosition(Vector(0.0f, 0.0f, 0.0f));
}

void Effect19::setPosition(const Vector& position)
{
    emitter.setTranslation(position);
    reseed();
}

void Effect19::reseed()
{
    records.setSize(particles->getCount());
    for (Effect19Particle& spark : records) {
        // Types 0, 1 and 2 with chances 1/2, 1/3 and 1/6.
        int type = randomBelow(3);
        if (type == 2 && randomBelow(2) == 0)
            type = 0;
        spark.position = randomOffset();
        spark.size = 10.0f;
        spark.angle = 0.0f;
        spark.age = 0.0;
        // The draws are taken r1, r2, r3 but used as z, y, x. That puts x and z within about
        // -0.67..0.67 and the upward y speed within 0.1..2.1.
        const float r1 = randomUnit();
        const float r2 = randomUnit();
        const float r3 = randomUnit();
        spark.velocity.set((2.0f * r3 - 1.0f) / 1.5f, 2.0f * r2 + 0.1f, (2.0f * r1 - 1.0f) / 1.5f);
        spark.acceleration.set(0.0f, -0.02f, 0.0f);
        spark.done = false;
        spark.material = 0;
        spark.color.set(1.0f, 0.5f, 0.0f, 1.0f);
        // Type 1 gets 1.3 times the velocity and size 8. Type 2 gets size 20, material 1 (reverse
        // subtraction) and white.
        if (type == 1) {
            spark.velocity.scale(1.3f);
            spark.size *= 0.8f;
        } else if (type == 2) {
            spark.size = 20.0f;
            spark.material = 1;
            spark.color.set(1.0f, 1.0f, 1.0f, 1.0f);
        }
    }
    particles->forceRebuild();
}

bool Effect19::stepRecords()
{
    // Every record is stepped even after an unfinished one is seen. The result is true only when
    // all are done, and also true when there are no records.
    bool all = true;
    for (Effect19Particle& spark : records) {
        spark.step();
        all = all && spark.done;
    }
    return all;
}

void Effect19::render(EngineObject*, int pass)
{
    if (!running || !drawsIn(pass))
        return;
    if (allDone) {
        // Each axis of the offset lies in -0.5..0.5, so times 100 the emitter moves within 50
        // units of the origin.
        const Vector offset = randomOffset();
        setPosition(offset * 100.0f);
    }
    // Only as many records as both the records and the particle set hold are copied.
    const int n = std::min(records.getSize(), particles->getCount());
    for (int i = 0; i < n; ++i)
        records[i].copyTo(*particles->getParticle(i));
    renderer->setObjectTransform(emitter, 0);
    particles->render();
}
