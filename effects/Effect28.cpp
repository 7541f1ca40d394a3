/*
 * Animates a grid sheet of points with nested sine waves and draws additive particles pinned to
 * its quads. init builds the sheet, pins each particle to a random quad and position, and creates
 * the particle set; it must run first. Each frame or layer render moves the sheet to the current
 * time, places every particle on its pin and draws them all in one batch. The motion therefore
 * happens only while drawing.
 */
#include "effects/Effect28.h"

#include "core/MathHelpers.h"
#include "effects/common/ParticleDrawing.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// One axis of the sheet's wave: amplitude x sin(2 pi x (sin(inner) + outer)), with inner and
// outer each a weighted sum of a (row fraction), b (column fraction) and T (time / 8).
struct Wave {
    float innerA, innerB, innerT;
    float outerA, outerB, outerT;

    // With an amplitude of 800, each coordinate stays within -800..800 whatever the weights are.
    float at(float amplitude, float a, float b, float t) const
    {
        const float inner = mathSin(innerA * a + innerB * b + innerT * t);
        return amplitude * mathSin(kTwoPi * (inner + outerA * a + outerB * b + outerT * t));
    }
};

const Wave waveX = {1.52f, 1.2f, 0.57f, 1.15f, 1.1f, 1.01f};
const Wave waveY = {1.71f, 1.37f, 1.2f, 1.27f, 1.2f, 0.87f};
const Wave waveZ = {1.63f, 1.27f, 2.1f, 1.38f, 1.3f, 0.77f};

} // namespace

Effect28::Effect28(Renderer* owner) : Effect(owner) {}

Effect28::~Effect28() = default;

void Effect28::init()
{
    time = 0.0;
    columns = 30;
    rows = 30;
    particleCount = 2000;
    amplitudeX = amplitudeY = amplitudeZ = 800.0f;
    sheet = new Effect28Object();
    sheet->build(columns, rows);
    sheet->pins.setSize(particleCount);
    for (Effect28Particle& pin : sheet->pins) {
        // Picks one of the sheet's quads: 900 of them for a 30 x 30 sheet.
        pin.quad = randomBelow(sheet->quads.getSize());
        pin.u = randomUnit();
        pin.v = randomUnit();
    }
    particles = new Particles(renderer);
    // ONE/ONE blending with ADD is additive, so overlapping particles brighten.
    ParticleDrawing::addMaterial(*particles, "particle_alpha", BLEND_ONE, BLEND_ONE, BLENDOP_ADD);
    particles->addParticles(particleCount);
}

void Effect28::animateSheet()
{
    // The points were made for the sizes init had.
    if (!sheet || rows < 1 || columns < 1 || sheet->points.getSize() < (columns + 1) * (rows + 1))
        return;
    // time x 0.125 is the wave's T input.
    const float t = float(time * 0.125);
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j) {
            // The fractions run from 0 to 1 inclusive over the (columns + 1) x (rows + 1) points.
            // For example, point row 15 of 30 gives a = 0.5.
            const float a = float(i) / float(rows);
            const float b = float(j) / float(columns);
            sheet->points[(columns + 1) * i + j].set(waveX.at(amplitudeX, a, b, t), waveY.at(amplitudeY, a, b, t),
                                                     waveZ.at(amplitudeZ, a, b, t));
        }
}

void Effect28::placeParticles()
{
    // Uses the smaller of the two counts, so neither the particle set nor the pins are read past
    // their ends.
    const int n = particles->getCount() < sheet->pins.getSize() ? particles->getCount() : sheet->pins.getSize();
    Particle particle;
    particle.material = 0;
    // Every particle shares the same angle, which turns with time.
    particle.angle = float(time);
    particle.size = 27.0f;
    particle.color.set(0.6f, 0.6f, 0.6f, 1.0f);
    for (int i = 0; i < n; ++i) {
        particle.position = sheet->pinPosition(sheet->pins[i]);
        particles->setParticle(i, particle);
    }
}

void Effect28::render(EngineObject*, int pass)
{
    if (!running || (pass != PASS_FRAME && pass != PASS_LAYER) || !particles)
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    animateSheet();
    placeParticles();
    renderer->setObjectTransform(Matrix(), 0);
    ParticleDrawing::drawAtOnce(renderer, *particles, true);
}
