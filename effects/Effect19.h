#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/Vector.h"
#include "effects/Effect19Particle.h"
#include "effects/common/SteppedParticleEffect.h"

// A fountain of 700 glowing sparks ("Glowy") thrown up from one point, falling and fading;
// once every spark has faded the fountain starts again at a random place. Half the sparks
// are orange, a third orange, faster and smaller, a sixth large white ones that darken what
// lies behind them (reverse subtraction).
class Effect19 : public SteppedParticleEffect {
public:
    enum { PARTICLE_COUNT = 700 };

    explicit Effect19(Renderer* renderer);
    ~Effect19() override;

    // Clocks 0, allDone false, the drawing set with its two materials and 700 particles, the
    // fountain at the origin.
    void init();
    // Moves the emitter there and throws every spark anew.
    void setPosition(const Vector& position);

    // Passes 1 and 16 while running: a finished fountain restarts at a random point within
    // +-50 of the origin; the sparks are drawn under the emitter's matrix.
    void render(EngineObject* requester, int pass) override;

    Array<Effect19Particle> records;
    Matrix emitter;

protected:
    bool stepRecords() override;

private:
    // The records anew at the emitter, one per particle of the set (random draws in order).
    void reseed();
};
