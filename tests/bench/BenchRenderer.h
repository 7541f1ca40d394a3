#pragma once

// The engine's renderer for a benchmark that draws through it: created on the headless
// device, or the run is skipped with the reason.

#include "tests/support/HeadlessRenderer.h"

#include <benchmark/benchmark.h>

namespace bench {

inline bool createRendererOrSkip(HeadlessRenderer& device, benchmark::State& state, int width = 320,
                                 int height = 240, bool stencil = false)
{
    if (device.create(width, height, stencil))
        return true;
    state.SkipWithError("no OpenGL context");
    return false;
}

} // namespace bench
