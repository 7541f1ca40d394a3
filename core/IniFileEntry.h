#pragma once

#include "core/Object.h"
#include "core/String.h"

// One configuration value: a key and its typed value.
class IniFileEntry : public Object {
public:
    enum Type { TypeFloat = 1, TypeString = 2, TypeBool = 3 };

    String name;
    String stringValue;
    float floatValue = 0.0f;
    bool boolValue = false;
    int type = TypeFloat;
};
