#pragma once

#include "core/Object.h"
#include "core/String.h"

// What every value of a read VRML file carries: the field or node name it was read under and
// the word for its type (the field readers' type word, or the node's type). Elements of
// arrays leave both empty.
class VrmlVarI : public Object {
public:
    String name;
    String typeName;
};
