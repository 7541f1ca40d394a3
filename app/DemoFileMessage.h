#pragma once

#include "core/Object.h"

// One recorded event: a controller (type 1: index = controller, value 0..127 unscaled) or a
// note (type 2: index = key, value = velocity, 0 for note off), stamped with the demo clock.
class DemoFileMessage : public Object {
public:
    enum { Controller = 1, Note = 2 };

    DemoFileMessage() = default;
    DemoFileMessage(int type, int index, float value, float time) : type(type), index(index), value(value), time(time) {}

    int type = 0;
    int index = 0;
    float value = 0.0f;
    float time = 0.0f;
};
