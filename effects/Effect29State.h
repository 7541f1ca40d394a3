#pragma once

#include "core/Matrix.h"
#include "core/Object.h"

// The L-system plant's turtle: its rotation, and in the translation row its position; and the
// length of one step. The turtle stack holds copies of it.
class Effect29State : public Object {
public:
    Matrix orientation;
    float stepLength = 10.0f;
};
