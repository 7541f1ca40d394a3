#pragma once

#include "core/Matrix.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "scene/nodes/OneMesh.h"

// The part every emitter and field record of the particle fields shares: the scene object it
// is bound to and that object's world matrix, taken anew every update. The record holds a
// counted reference, so a scene that lets the object go cannot leave it dangling.
class Effect48Binding : public Object {
public:
    // worldMatrix = the object's world matrix (unchanged while nothing is bound).
    void takeWorldMatrix();
    // The object's local y axis (0, 1, 0) turned by a matrix without its translation.
    static Vector turnedAxisY(const Matrix& m);

    SmartPtr<OneMesh> mesh;
    Matrix worldMatrix;
};
