#pragma once

#include "core/SmartPtr.h"
#include "effects/common/Effect.h"
#include "effects/Effect28Object.h"
#include "effects/common/Particles.h"

#include <cstdint>

// An invisible sheet of 30 x 30 quads whose corners wave on nested sines, and 2000 glowing
// particles each pinned at a fixed place in one quad, so that they follow the waving surface.
class Effect28 : public Effect {
public:
    explicit Effect28(Renderer* renderer);
    ~Effect28() override;

    // The sheet with its quads, a pin per particle (a random quad, then u, then v), and the
    // drawing set ("particle_alpha", added).
    void init();
    // The sheet's points at the current time (its shape at time 0 already waved).
    void animateSheet();
    // Every particle of the set on its pin, turning with the time.
    void placeParticles();

    // Passes 1 and 16 while running: sheet, particles, drawn at once under an identity world.
    void render(EngineObject* requester, int pass) override;

    std::int32_t columns = 30;
    std::int32_t rows = 30;
    std::int32_t particleCount = 2000;
    float amplitudeX = 800.0f;
    float amplitudeY = 800.0f;
    float amplitudeZ = 800.0f;
    SmartPtr<Effect28Object> sheet;
    SmartPtr<Particles> particles;
};
