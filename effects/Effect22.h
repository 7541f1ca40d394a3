#pragma once

#include "core/Array.h"
#include "core/Vector.h"
#include "effects/Effect22Particle.h"
#include "effects/common/SteppedParticleEffect.h"

// A stream of bubbles ("Bubble") released one at a time from the origin, rising faster and
// faster while they wobble, and vanishing after 7 seconds of their own; expired records are
// used again, so at most 700 exist.
class Effect22 : public SteppedParticleEffect {
public:
    enum { PARTICLE_COUNT = 700 };

    explicit Effect22(Renderer* renderer);
    ~Effect22() override;

    // Clocks 0, allDone false, the drawing set with its material and 700 particles, every
    // record expired.
    void init();
    // Takes the first expired record (none: nothing happens) and releases it at point with a
    // random size, speed and lift.
    void release(const Vector& point);

    // Passes 1 and 16 while running: every record at its wobbling place, expired ones with
    // size 0.
    void render(EngineObject* requester, int pass) override;

    // The wobble added to a bubble's position at its age.
    static Vector wobble(double age);

    Array<Effect22Particle> records;

protected:
    // Steps every record, then releases a bubble at the origin one time in five.
    bool stepRecords() override;
};
