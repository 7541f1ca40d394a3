#pragma once

#include "core/Color.h"

class Renderer;

// The clear several sections start their picture with, in every pass they draw.
class SectionFrame {
public:
    // Lighting off, then colour, depth and stencil cleared to `colour` at depth 1.
    static void clear(Renderer* renderer, const Color& color);
};
