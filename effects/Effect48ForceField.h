#pragma once

#include "effects/Effect48Binding.h"

// Pushes particles inside its object's unit cube (-1..1 on each local axis, faces included)
// along the object's local y axis.
class Effect48ForceField : public Effect48Binding {
public:
    // worldMatrix from the object, then its inverse and the push direction.
    void takeWorldMatrix();
    // a += direction x strength when p lies in the cube.
    void accelerate(const Vector& p, Vector& a) const;

    float strength = 0.0f;
    // The second value it was added with; kept, it does not act.
    float extra = 0.0f;
    Matrix inverseMatrix;
    // The local y axis in the world, normalised.
    Vector direction;
};
