#pragma once

#include "core/String.h"
#include "core/Vector.h"

class ASCommand;

// What a command handler reads of its command: the parameters by 0-based index through the
// script's accessors (with their reports for a missing or mistyped one), converted as the
// commands convert them, and the interpolation by the command's progress t.
class CommandArgs {
public:
    explicit CommandArgs(const ASCommand* command) : command(command) {}

    float number(int i) const;
    // int(v + 0.5): truncated toward zero, so -0.7 gives 0 (a note, an effect, a router, a type).
    int index(int i) const;
    String name(int i) const;

    // number(from) + (number(to) - number(from)) t; the first value is read first.
    float lerp(int from, int to, float t) const;
    // Six parameters from `first` on, written as r0 g0 b0 r1 g1 b1: each channel's lerp.
    Vector lerpRgb(int first, float t) const;
    // Six parameters from `first` on, written as pairs x0 x1 y0 y1 z0 z1: each pair's lerp.
    Vector lerpPairs(int first, float t) const;

    static float lerp(float a, float b, float t) { return a + (b - a) * t; }
    // Strictly between the command's start and end. The test is t <= 0, then t >= 1, so a NaN
    // counts as inside.
    static bool inWindow(float t) { return !(t <= 0.0f) && !(t >= 1.0f); }

private:
    const ASCommand* command;
};
