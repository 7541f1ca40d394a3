#pragma once

#include <gtest/gtest.h>

class EngineObject;
class Renderer;
class RendererSpy;

// Checks every effect test makes: which passes an effect draws in, and what it leaves pending.
namespace effectChecks {

struct PassGating {
    int drawPasses;                    // mask of the passes the effect handles
    bool mustDraw = true;              // in those passes something must be requested
    EngineObject* requester = nullptr; // handed to every render
};

// Renders the effect once for each pass 1, 2, 4, ..., 32, each in a scene of its own. Outside
// gating.drawPasses the spy must see nothing at all: no draw, no state request, no target, no
// render asked of the main part. Inside them, when mustDraw, something must be requested.
::testing::AssertionResult passGating(Renderer* renderer, RendererSpy& spy, EngineObject& effect,
                                      const PassGating& gating);

// What every effect leaves pending after drawing: ZWRITEENABLE TRUE, ALPHABLENDENABLE FALSE,
// defer mode 1; the glow family also ZFUNC LESSEQUAL.
::testing::AssertionResult restored(const Renderer* renderer, bool glowFamily = false);

} // namespace effectChecks
