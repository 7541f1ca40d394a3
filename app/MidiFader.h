#pragma once

#include "core/Object.h"

// One controller value, 0..1.
class MidiFader : public Object {
public:
    float value = 0.0f;
};
