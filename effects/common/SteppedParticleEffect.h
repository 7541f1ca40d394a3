#pragma once

#include "core/SmartPtr.h"
#include "effects/common/Effect.h"
#include "effects/common/Particles.h"

// The frame of the small particle effects that simulate in whole 10 ms steps of their own
// clock and draw through a Particles set of additive, camera-facing squares. update adds the
// frame's step to the clock and takes as many whole steps as fit since the last one (the rest
// waits for the next frame); allDone tells whether every record was done in every step of the
// last update that took a step.
class SteppedParticleEffect : public Effect {
public:
    ~SteppedParticleEffect() override;

    // While running: time += dt, then n = int(float(time - stepTime) x 100) steps, each
    // stepping every record and moving stepTime on by 10 ms. An update that takes no step
    // leaves allDone as it was.
    void update(double dt) override;

    SmartPtr<Particles> particles;
    // The time up to which steps were taken.
    double stepTime = 0.0;
    bool allDone = false;

protected:
    explicit SteppedParticleEffect(Renderer* renderer);

    // One step of every record; true when every record is done after it.
    virtual bool stepRecords() = 0;

    // The common start of init: clocks at 0, allDone false, a new empty drawing set.
    void startOver();
    // A material of the set drawing texture additively: ONE and ONE with blendOp, unlit,
    // back faces culled. Returns its index.
    int addMaterial(const char* texture, int blendOp);
    // The passes these effects draw in: the frame's and the layers'.
    static bool drawsIn(int pass);
};
