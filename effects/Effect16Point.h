#pragma once

#include "core/Color.h"
#include "core/Object.h"

// One spot of the subtractive spot layer: its centre in 0..1, its half side, the half side it
// has at level 0 (negative: hidden until the level lifts it to 0) and its colour.
class Effect16Point : public Object {
public:
    // All zero: the array's spare slots. Spots are made with drawn().
    Effect16Point() = default;

    // A spot from three random draws in this order: x, y (randomUnit each), then baseSize
    // (randomUnit x 0.2 - 0.5, so -0.5 .. -0.3); size starts at baseSize, colour white.
    static Effect16Point drawn();

    // Drawn while size >= 0.
    bool isShown() const { return size >= 0.0f; }

    float x = 0.0f;
    float y = 0.0f;
    // Half the side of the spot's square.
    float size = 0.0f;
    float baseSize = 0.0f;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool changed = true;
};
