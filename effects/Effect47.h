#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "effects/Effect47Particle.h"
#include "effects/common/Particles.h"

// Specks of dust in a box that travels with the camera: each speck has a fixed place in the
// box, which wraps as the camera moves (so the dust stands still in the world), drifts on
// smooth pseudo-random paths and fades out toward the box's edge. Drawn additively.
class Effect47 : public Effect {
public:
    enum { PARTICLE_COUNT = 500 };

    explicit Effect47(Renderer* renderer);
    ~Effect47() override;

    // A new drawing set of 500 specks ("particle_dust", added), each with its random place
    // and size value; the settings at their defaults.
    void init();

    // Passes 1 and 4 while running: drawn relative to the camera (the view without its
    // translation), filled from the current view in pass 1; the view is put back after.
    void render(EngineObject* requester, int pass) override;

    // The set's particles for a camera at that position.
    void fill(const Vector& camera);
    // A speck's place relative to the camera before the drift: each axis in [-extent, extent).
    Vector placeInBox(const Effect47Particle& speck, const Vector& camera) const;
    // The drift at phase s, per unit of wobble.
    static Vector drift(float s);
    // 1 up to 0.7 of the box's half side, falling to 0 at the half side; d in half sides.
    static float brightness(float d);

    SmartPtr<Particles> particles;
    Array<Effect47Particle> particleList;
    float sizeMin = 0.01f;
    float sizeMax = 0.01f;
    // Half the side of the dust box.
    float extent = 10.0f;
    // Drift phase per second.
    float speed = 0.0f;
    // Amplitude of the drift.
    float wobble = 0.0f;
};
