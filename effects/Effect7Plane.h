#pragma once

#include "core/Matrix.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "render/Texture.h"

// One homing picture plane: where it is, its velocity per step (unit length when released),
// its picture, its world matrix (set every step) and the steps since its release.
class Effect7Plane : public Object {
public:
    // One step towards target: the velocity turns by `steering` of the way to the direction
    // of the target, the plane moves by velocity x speed and faces along its flight; age + 1.
    void step(const Vector& target, float steering, float speed);

    Vector position{0.0f, 0.0f, 0.0f};
    Vector velocity{0.0f, 0.0f, 0.0f};
    SmartPtr<Texture> texture;
    Matrix transform;
    int age = 0;
};
