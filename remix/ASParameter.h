#pragma once

#include "core/Object.h"
#include "core/String.h"

// One parameter of an action-script command, as written in the script: a string (the token
// with its leading '&'), a number or a switch.
class ASParameter : public Object {
public:
    enum ParameterType { TYPE_NONE = 0, TYPE_STRING = 1, TYPE_FLOAT = 2, TYPE_BOOL = 3 };

    ASParameter() = default;
    ASParameter(const ASParameter& other) = default;
    ASParameter& operator=(const ASParameter& other) = default;
    // Leaves "destructed", -2 and none behind, so that a stale copy is recognisable.
    ~ASParameter() override;

    // A ParameterType.
    int type = TYPE_NONE;
    String text = "none";
    float value = -1.0f;
    bool flag = false;
};
