#include "effects/common/SteppedParticleEffect.h"

#include "effects/common/ParticleDrawing.h"
#include "effects/common/SteppedParticle.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"

SteppedParticleEffect::SteppedParticleEffect(Renderer* owner) : Effect(owner) {}

SteppedParticleEffect::~SteppedParticleEffect() = default;

void SteppedParticleEffect::update(double dt)
{
    if (!running)
        return;
    time += dt;
    const int n = int(float(time - stepTime) * 100.0f);
    // A frame shorter than what is left of the step changes nothing: a fountain whose sparks
    // still glow is not taken for a finished one.
    if (n < 1)
        return;
    bool all = true;
    for (int i = 0; i < n; ++i) {
        const bool stepDone = stepRecords();
        all = all && stepDone;
        stepTime += SteppedParticle::kStep;
    }
    allDone = all;
}

void SteppedParticleEffect::startOver()
{
    time = 0.0;
    stepTime = 0.0;
    allDone = false;
    particles = new Particles(renderer);
}

int SteppedParticleEffect::addMaterial(const char* texture, int blendOp)
{
    return ParticleDrawing::addMaterial(*particles, texture, BLEND_ONE, BLEND_ONE, blendOp);
}

bool SteppedParticleEffect::drawsIn(int pass)
{
    return pass == PASS_FRAME || pass == PASS_LAYER;
}
