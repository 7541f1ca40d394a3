#pragma once

#include "effects/Effect48Binding.h"

// Pulls particles toward its object's origin, falling off as 1 / distance.
class Effect48NewtonField : public Effect48Binding {
public:
    // The squared distance never taken below this: a particle on the centre stays finite.
    static constexpr float kMinDistanceSquared = 0.0001f;

    // a -= d x (strength / |d|^2 x newtonConstant), d = p - centre.
    void accelerate(const Vector& p, float newtonConstant, Vector& a) const;

    float strength = 0.0f;
};
