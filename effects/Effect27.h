#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"
#include "effects/common/Effect.h"
#include "effects/Effect27Cube.h"

// Two textured cubes moving towards each other along x, each stopped where it touches the
// other by a corner-in-box test against the other's eight corners: a small rigid-body test of
// the matrix and mesh services. The motion ignores the time step: every update moves each
// cube by its velocity. Once in contact the first cube keeps advancing and the second steps
// back once per corner of the first inside it, so the touching pair drifts towards +x.
class Effect27 : public Effect {
public:
    explicit Effect27(Renderer* renderer);
    ~Effect27() override;

    // Two cubes of half size 100 at x = -500 and 500, moving towards each other at one unit
    // per update, both showing "himmel".
    void init();
    // A new cube of this effect, appended to the cubes.
    Effect27Cube* addCube();
    // While running: time += dt, then every cube steps, in order.
    void update(double dt) override;
    // While running, in passes 1 and 16: each cube under its own world matrix, unlit.
    void render(EngineObject* requester, int pass) override;

    Array<SmartPtr<Effect27Cube>> cubes;
};
