/*
 * Draws a cube of dust specks that stays around the viewer. render removes the translation from
 * the view matrix. In the frame pass, fill wraps each speck's fixed direction, shifted by that
 * translation, into a cube of half-side extent, adds a shared drift and fades the specks toward
 * the cube's edge. The glow pass redraws the same set.
 */
#include "effects/Effect47.h"

#include "core/MathHelpers.h"
#include "effects/common/ParticleDrawing.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

Effect47::Effect47(Renderer* owner) : Effect(owner) {}

Effect47::~Effect47() = default;

void Effect47::init()
{
    particles = new Particles(renderer);
    ParticleDrawing::addMaterial(*particles, "particle_dust", BLEND_ONE, BLEND_ONE, BLENDOP_ADD);
    particles->addParticles(PARTICLE_COUNT);
    // One speck per particle of the set, also when init runs again.
    particleList.setSize(particles->getCount());
    for (Effect47Particle& speck : particleList) {
        // Drawn in the order z, y, x, which fixes which random number goes to which axis.
        const float z = 2.0f * randomUnit() - 1.0f;
        const float y = 2.0f * randomUnit() - 1.0f;
        const float x = 2.0f * randomUnit() - 1.0f;
        speck.direction.set(x, y, z);
        speck.random = randomUnit();
    }
    time = 0.0;
    // Because sizeMin equals sizeMax and speed and wobble are 0, every speck has size 0.01 and
    // does not drift until these change.
    sizeMin = 0.01f;
    sizeMax = 0.01f;
    extent = 10.0f;
    speed = 0.0f;
    wobble = 0.0f;
}

Vector Effect47::placeInBox(const Effect47Particle& speck, const Vector& camera) const
{
    // The floored modulo keeps every axis in the box on both sides of the origin.
    const float e = extent;
    // With e = 10, a direction of 0.5 gives 5; subtracting 30 gives -25, which wraps to 15, and 15
    // - 10 = 5.
    return Vector(mathFmod(speck.direction.x * e - camera.x, 2.0f * e) - e,
                  mathFmod(speck.direction.y * e - camera.y, 2.0f * e) - e,
                  mathFmod(speck.direction.z * e - camera.z, 2.0f * e) - e);
}

Vector Effect47::drift(float s)
{
    // Each axis is a sine plus a cosine, so it stays within -2..2 and the drift stays within 2 x
    // wobble per axis.
    return Vector(mathSin(mathCos(0.44f * s) + 1.13f * s) + mathCos(mathSin(0.38f * s) + 0.76f * s),
                  mathSin(mathCos(0.55f * s) + 0.52f * s) + mathCos(mathSin(0.29f * s) + 0.67f * s),
                  mathSin(mathCos(0.75f * s) + 0.92f * s) + mathCos(mathSin(0.49f * s) + 0.37f * s));
}

float Effect47::brightness(float d)
{
    if (!(d > 0.7f))
        return 1.0f;
    // Full brightness up to 0.7 of extent, then linear to zero at 1.0: d = 0.85 gives 0.5. A NaN d
    // counts as fully bright.
    const float b = 1.0f - (d - 0.7f) * 3.3333333f;
    return b < 0.0f ? 0.0f : b;
}

void Effect47::fill(const Vector& camera)
{
    const int n = particleList.getSize() < particles->getCount() ? particleList.getSize() : particles->getCount();
    Particle particle;
    particle.material = 0;
    particle.angle = 0.0f;
    for (int i = 0; i < n; ++i) {
        const Effect47Particle& speck = particleList[i];
        Vector p = placeInBox(speck, camera);
        // i / n gives each speck its own phase along the shared drift curve.
        const float s = float(i) / float(n) + float(speed * time);
        p.add(drift(s) * wobble);
        const float b = brightness(p.length() / extent);
        particle.position = p;
        particle.size = (sizeMax - sizeMin) * speck.random + sizeMin;
        particle.color.set(b, b, b, b);
        particles->setParticle(i, particle);
    }
}

void Effect47::render(EngineObject*, int pass)
{
    if (!running || (pass != PASS_FRAME && pass != PASS_GLOW) || !particles)
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    const Matrix view = renderer->getViewTransform();
    renderer->setObjectTransform(Matrix(), 0);
    Matrix turnOnly = view;
    turnOnly.setTranslation(0.0f, 0.0f, 0.0f);
    renderer->setViewTransform(turnOnly);
    if (pass == PASS_FRAME)
        fill(view.getTranslation());
    ParticleDrawing::drawAtOnce(renderer, *particles, pass == PASS_FRAME);
    renderer->setRenderState(RS_ALPHATESTENABLE, 0);
    renderer->setViewTransform(view);
}
