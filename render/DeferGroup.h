#pragma once

#include "core/Object.h"

// A run of consecutive sorted triangles of one deferred draw call: one device draw.
class DeferGroup : public Object {
public:
    int firstTriangle = 0;
    int triangleCount = 0;
    int minIndex = 0;
    int maxIndex = 0;
    int material = 0;
};
