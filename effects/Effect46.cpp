/*
 * Runs a particle spiral from the render passes. In the frame pass, emit picks slots for new
 * particles, move ages and turns every slot, and fill copies the slots into the drawing set with
 * light-dependent colour; the glow pass redraws the same set. The slots in particleList and the
 * particles of the set share indices, and the set starts with maxParticles particles parked away.
 */
#include "effects/Effect46.h"

#include "core/MathHelpers.h"
#include "effects/common/ParticleDrawing.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

#include <cmath>

Effect46::Effect46(Renderer* owner) : Effect(owner) {}

Effect46::~Effect46() = default;

void Effect46::init()
{
    particles = new Particles(renderer);
    // No blending: the alpha test cuts the disc out of the square.
    ParticleDrawing::addMaterial(*particles, "solid_white+particleAbove", BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0);
    time = 0.0;
    maxParticles = MAX_PARTICLES;
    particleLife = 100;
    emitMax = 500;
    spawnRadius = 10.0f;
    spawnHalfHeight = 40.0f;
    radialSpeed = 5.0f;
    turnSpeed = 0.008726667f;
    particleSize = 0.0f;
    baseColor.set(0.1f, 0.4f, 0.1f);
    lightColor.set(1.0f, 1.0f, 1.0f);
    lightPosition.set(0.0f, 0.0f, -1500.0f);
    lightRadius = 1000.0f;
    // Stays identity until the first render stores the world matrix, so the first fill adds no
    // offset.
    savedWorld.setIdentity();
    particles->addParticles(maxParticles);
    resetParticles();
}

void Effect46::putParticle(int i, const Particle& particle)
{
    if (i < particles->getCount())
        particles->setParticle(i, particle);
    else
        particles->addParticle(particle);
}

void Effect46::resetParticles()
{
    Particle away;
    away.material = 0;
    away.position.set(kAway, kAway, kAway);
    away.color.set(0.0f, 0.0f, 0.0f, 1.0f);
    away.angle = 0.0f;
    away.size = 0.0f;
    for (int i = 0; i < maxParticles; ++i)
        putParticle(i, away);
    for (Effect46Particle& slot : particleList) {
        slot.life = 0;
        slot.active = false;
    }
}

Vector Effect46::drawSpawnPosition() const
{
    // The radius is uniform rather than the area, so births crowd toward the axis; the height is
    // uniform over ±spawnHalfHeight, so a draw of 0.25 gives -20.
    const float r = randomUnit() * spawnRadius;
    const float angle = randomUnit() * 2.0f * 3.1416f;
    const float y = 2.0f * randomUnit() * spawnHalfHeight - spawnHalfHeight;
    return Vector(mathSin(angle) * r, y, mathCos(angle) * r);
}

int Effect46::chooseSlot()
{
    const int count = particleList.getSize();
    for (int i = 0; i < count; ++i)
        if (particleList[i].life < 1)
            return i;
    for (int i = 0; i < count; ++i)
        if (!particleList[i].active)
            return i;
    // particleList starts empty and grows by one slot per birth, up to maxParticles, before any
    // slot is replaced.
    if (count < maxParticles)
        return particleList.add(Effect46Particle());
    int least = 0;
    for (int i = 1; i < count; ++i)
        if (particleList[i].life <= particleList[least].life)
            least = i;
    return least;
}

void Effect46::emit()
{
    // In double: the largest emitMax cannot overflow the conversion.
    const int n = int(double(randomUnit()) * double(emitMax));
    for (int k = 0; k < n; ++k) {
        const Vector position = drawSpawnPosition();
        const int i = chooseSlot();
        // With maxParticles 0, chooseSlot returns 0 on an empty list, and this check ends the
        // emission.
        if (i < 0 || i >= particleList.getSize())
            return;
        Effect46Particle& slot = particleList[i];
        slot.position = position;
        slot.life = particleLife;
        slot.active = true;
        slot.size = particleSize;
    }
}

void Effect46::move()
{
    for (Effect46Particle& slot : particleList) {
        // emit runs before move, so a newborn with life 100 is moved and drawn at lives 99 down to
        // 1, which is 99 frames.
        if (--slot.life < 1) {
            slot.life = 0;
            slot.active = false;
            continue;
        }
        Vector& p = slot.position;
        // atan2(x, z) matches the sin and cos placement below: a particle at (0, y, 10) moves in
        // one step to distance 15 at angle 0.0087, about (0.13, y, 15.0).
        const float angle = mathAtan2(p.x, p.z) + turnSpeed;
        const float distance = mathSqrt(p.z * p.z + p.x * p.x) + radialSpeed;
        p.x = mathSin(angle) * distance;
        p.z = mathCos(angle) * distance;
    }
}

Vector Effect46::colorAt(const Vector& p) const
{
    const float k = (p - lightPosition).length();
    Vector color = baseColor;
    if (k < lightRadius) {
        const float t = (lightRadius - k) / lightRadius;
        color.add(lightColor * t);
        // The clamp happens only in this branch; outside the radius baseColor is returned as set.
        // At k = 500, t = 0.5 and the default colour becomes (0.6, 0.9, 0.6).
        color.set(std::fmin(std::fmax(color.x, 0.0f), 1.0f), std::fmin(std::fmax(color.y, 0.0f), 1.0f),
                   std::fmin(std::fmax(color.z, 0.0f), 1.0f));
    }
    return color;
}

void Effect46::fill()
{
    // savedWorld comes from the previous render, so the offset lags the world matrix by one frame.
    const Vector offset = savedWorld.getTranslation();
    Particle particle;
    particle.material = 0;
    particle.angle = float(time);
    for (int i = 0; i < particleList.getSize(); ++i) {
        Effect46Particle& slot = particleList[i];
        // A dead slot's own position is parked away, so it stays there until the slot is reused.
        if (!(slot.life > 0 && slot.active))
            slot.position.set(kAway, kAway, kAway);
        particle.position = slot.position + offset;
        // The colour is taken after the offset is added, so lightPosition is compared against the
        // offset position.
        const Vector color = colorAt(particle.position);
        particle.color.set(color.x, color.y, color.z, 1.0f);
        particle.size = slot.size;
        putParticle(i, particle);
    }
}

void Effect46::render(EngineObject*, int pass)
{
    if (!running || (pass != PASS_FRAME && pass != PASS_GLOW) || !particles)
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    if (pass == PASS_FRAME) {
        emit();
        move();
        fill();
    }
    // Captured after fill, both for the next frame's fill and to restore below.
    savedWorld = renderer->getObjectTransform(0);
    renderer->setObjectTransform(Matrix(), 0);
    renderer->setRenderState(RS_ALPHATESTENABLE, 1);
    renderer->setRenderState(RS_ALPHAREF, 3);
    renderer->setRenderState(RS_ALPHAFUNC, CMP_GREATER);
    ParticleDrawing::drawAtOnce(renderer, *particles, pass == PASS_FRAME);
    renderer->setObjectTransform(savedWorld, 0);
    renderer->setRenderState(RS_ALPHATESTENABLE, 0);
}
