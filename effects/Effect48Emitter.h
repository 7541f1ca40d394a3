#pragma once

#include "effects/Effect48Binding.h"

// Sprays particles from the corners of its object's triangles along their normals. A new
// emitter has rate and speed 0: it emits nothing until they are given.
class Effect48Emitter : public Effect48Binding {
public:
    // How many particles this step brings (one random draw): a rate of 1 or more gives
    // int(randomUnit x rate), capped at `most`; a smaller rate one particle with that chance.
    int drawCount(int most) const;
    // A spawn on the object: corner 0 or 1 of one of its triangles but the last (the random
    // draws: triangle, then corner), moved by worldMatrix, and the corner's normal turned by it
    // times speed. False, without any draw, when the object has no geometry or fewer than two
    // triangles; false too when the corner names a position or normal the mesh does not have.
    bool drawSpawn(Vector& position, Vector& velocity) const;

    // Particles per step.
    float rate = 0.0f;
    // Starting speed along the corner's normal, world units per step.
    float speed = 0.0f;
};
