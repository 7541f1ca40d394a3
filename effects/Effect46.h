#pragma once

#include "core/Array.h"
#include "core/Color.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "effects/Effect46Particle.h"
#include "effects/common/Particles.h"

#include <cstdint>

// The cyclotron: particles born in a vertical cylinder about the origin spiral outward about
// the y axis, one step per drawn frame (not per update: the spiral follows the frame rate),
// and light up near a movable light point. Drawn as discs kept by an alpha test.
class Effect46 : public Effect {
public:
    enum { MAX_PARTICLES = 2000 };
    // Each axis of a slot that is not in flight, when drawn.
    static constexpr float kAway = 1000000.0f;

    explicit Effect46(Renderer* renderer);
    ~Effect46() override;

    // A new drawing set ("solid_white+particleAbove", opaque, cut by the alpha test) with
    // 2000 particles, every setting at its default, every slot free.
    void init();
    // Every particle of the set away, black and of size 0; every slot free (life 0, not active).
    void resetParticles();

    // Passes 1 and 4 while running. Pass 1 emits, moves and fills the set, then draws it;
    // pass 4 draws what pass 1 built. Drawn under an identity world matrix, with an alpha test
    // (GREATER 3); the world matrix found is put back and remembered for the next fill.
    void render(EngineObject* requester, int pass) override;

    // A spawn point: radius, angle and height drawn in that order.
    Vector drawSpawnPosition() const;
    // The slot a new particle takes: the first with life below 1, else the first not active,
    // else a new one while fewer than maxParticles, else the one with the least life (the last
    // among equals).
    int chooseSlot();
    // int(randomUnit x emitMax) new particles.
    void emit();
    // Every slot one frame older; those still alive turn by turnSpeed and move out by
    // radialSpeed about the y axis.
    void move();
    // The set's particles from the slots, placed by savedWorld's translation.
    void fill();
    // baseColor, plus lightColor fading from the light to lightRadius (then clamped to 0..1).
    Vector colorAt(const Vector& p) const;

    void setLightPosition(float x, float y, float z) { lightPosition.set(x, y, z); }
    void setLightColor(float r, float g, float b) { lightColor.set(r, g, b); }

    Array<Effect46Particle> particleList;
    SmartPtr<Particles> particles;
    std::int32_t maxParticles = MAX_PARTICLES;
    // Frames a new particle lives.
    std::int32_t particleLife = 100;
    std::int32_t emitMax = 500;
    float spawnRadius = 10.0f;
    float spawnHalfHeight = 40.0f;
    // Units added to a particle's distance from the y axis per frame.
    float radialSpeed = 5.0f;
    // Radians added per frame (half a degree).
    float turnSpeed = 0.008726667f;
    // Size given to new particles.
    float particleSize = 0.0f;
    Vector baseColor{0.1f, 0.4f, 0.1f};
    Vector lightColor{1.0f, 1.0f, 1.0f};
    Vector lightPosition{0.0f, 0.0f, -1500.0f};
    float lightRadius = 1000.0f;
    // World matrix 0 as the last render found it.
    Matrix savedWorld;

private:
    // Slot i of the set, appended when the set is shorter.
    void putParticle(int i, const Particle& particle);
};
