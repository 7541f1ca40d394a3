#pragma once

#include "effects/Effect48Binding.h"

// Speeds particles up (or slows them, for a negative factor) within a sphere about its
// object's origin, whose radius is the length of the object's local y axis; beyond the radius
// the effect fades out over falloff radii.
class Effect48AccelField : public Effect48Binding {
public:
    // worldMatrix from the object, then the radius.
    void takeWorldMatrix();
    // Inside: a += v x factor; within falloff radii beyond: that times 1 - (dist - r) / r /
    // falloff; farther (or a falloff of 0 beyond the radius): nothing.
    void accelerate(const Vector& p, const Vector& v, Vector& a) const;

    float factor = 0.0f;
    float falloff = 0.0f;
    float radius = 0.0f;
};
