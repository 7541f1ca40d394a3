#pragma once

#include "core/Object.h"

// One recorded blended triangle with its camera-space depth.
class DeferedPrimitive : public Object {
public:
    int material = 0;
    int index[3] = {0, 0, 0};
    float depth = 0.0f;
};
