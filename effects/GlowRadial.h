#pragma once

#include "effects/common/GlowBase.h"

#include <array>

// A glow that zooms the captured glow sources toward the centre of the screen in five chained
// steps, four zoom factors per step through four texture stages, ping-ponging between the
// horizontal and vertical targets. The remix mode's glow type 2.
class GlowRadial : public GlowBase {
public:
    enum { STEPS = 5 };

    explicit GlowRadial(Renderer* renderer);
    ~GlowRadial() override;

    // The first argument is not read. Builds the quad (four texture sets), creates the targets
    // still missing, and sets halfSamples 2, shift spread / 3, alpha 0.2.
    void init(int unused, float spread);

    // Odd passes: capture, five zoom steps (horizontal, vertical, horizontal, vertical,
    // horizontal), then the last step added onto the frame.
    void render(EngineObject* requester, int pass) override;

    // The zoom base d of each step: d starts at shift (at least 1e-4, so that a zero or negative
    // radius from a script still gives finite coordinates) and takes its fourth root per step.
    static std::array<float, STEPS> stepFactors(float shift);
    // The window edge a of texture set j in a step of factor d: a = 0.5 - 0.5 / d^j; the set
    // shows (a, a) .. (1 - a, 1 - a), the image shrunk by d^j about the centre.
    static float windowEdge(float d, int set);

    // The smallest radius the steps start from.
    static constexpr float kMinShift = 1e-4f;
};
