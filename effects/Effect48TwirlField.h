#pragma once

#include "effects/Effect48Binding.h"

// Turns particles about the vertical axis through its object's origin, within a cylinder
// whose radius is the length of the object's local y axis (the edge itself excluded): at
// innerSpeed on the axis, outerSpeed at the edge (hundredths of a radian per step), and
// drifts them outward for a positive push, inward for a negative one.
class Effect48TwirlField : public Effect48Binding {
public:
    // worldMatrix from the object, then the radius.
    void takeWorldMatrix();
    void accelerate(const Vector& p, Vector& a) const;

    float innerSpeed = 0.0f;
    float outerSpeed = 0.0f;
    float push = 0.0f;
    float radius = 0.0f;
};
