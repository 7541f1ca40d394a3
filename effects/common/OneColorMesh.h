#pragma once

#include "core/SmartPtr.h"
#include "scene/mesh/Mesh.h"

// The start of a mesh an effect builds by code: one two-sided material and one colour, which
// every triangle then names as colour 0.
class OneColorMesh {
public:
    static SmartPtr<Mesh> create(float r, float g, float b, float a = 1.0f);
};
