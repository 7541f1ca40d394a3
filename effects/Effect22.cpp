/*
 * Keeps one bubble record per particle of the drawing set and reuses expired records. init creates
 * 700 expired ones, each fixed step advances them all and sometimes releases one at the origin,
 * and render copies every record into its particle with a wobble added.
 */
#include "effects/Effect22.h"

#include "core/MathHelpers.h"
#include "core/Matrix.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

#include <algorithm>

Effect22::Effect22(Renderer* owner) : SteppedParticleEffect(owner) {}

Effect22::~Effect22() = default;

void Effect22::init()
{
    startOver();
    addMaterial("Bubble", BLENDOP_ADD);
    particles->addParticles(PARTICLE_COUNT);
    records.setSize(particles->getCount());
    for (Effect22Particle& bubble : records) {
        bubble.done = true;
        bubble.material = 0;
    }
    particles->forceRebuild();
}

void Effect22::release(const Vector& point)
{
    for (Effect22Particle& bubble : records) {
        if (!bubble.done)
            continue;
        bubble.position.set(point);
        // Size runs 0.1 .. 8.1, upward speed 0.01 .. 0.11 and upward acceleration about 0.0067 ..
        // 0.0317.
        bubble.size = randomUnit() * 8.0f + 0.1f;
        bubble.angle = 0.0f;
        bubble.age = 0.0;
        bubble.velocity.set(0.0f, (randomUnit() + 0.1f) / 10.0f, 0.0f);
        bubble.acceleration.set(0.0f, randomUnit() / 40.0f + 0.0066666668f, 0.0f);
        bubble.done = false;
        bubble.material = 0;
        bubble.color.set(1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }
}

bool Effect22::stepRecords()
{
    // all is computed before the release below, so it reflects only the records as stepped.
    bool all = true;
    for (Effect22Particle& bubble : records) {
        bubble.step();
        all = all && bubble.done;
    }
    // One chance in five per step.
    if (randomBelow(5) == 0)
        release(Vector(0.0f, 0.0f, 0.0f));
    return all;
}

Vector Effect22::wobble(double age)
{
    // Three sines at different rates, each at most 6.3, keep the offset inside a cube of half side
    // 6.3; at age 0 it is (0, 6.3, 0).
    return Vector(6.3f * mathSin(float(age * 1.2 * 10.0)), 6.3f * mathCos(float(age * 1.3 * 10.0)),
                  6.3f * mathSin(float(age * 1.5 * 10.0)));
}

void Effect22::render(EngineObject*, int pass)
{
    if (!running || !drawsIn(pass))
        return;
    // The smaller of the two sizes, so neither array is read past its end.
    const int n = std::min(records.getSize(), particles->getCount());
    for (int i = 0; i < n; ++i) {
        const Effect22Particle& bubble = records[i];
        Particle& particle = *particles->getParticle(i);
        bubble.copyTo(particle);
        particle.position.add(wobble(bubble.age));
        // Expired records keep their particle but are drawn with size 0.
        if (bubble.done)
            particle.size = 0.0f;
    }
    renderer->setObjectTransform(Matrix(), 0);
    particles->render();
}
