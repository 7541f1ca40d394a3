#pragma once

#include "effects/common/GlowBase.h"

// Makes bright objects bleed light over the finished frame. In the frame's pass it captures
// what draws in pass 4 into its 128 x 128 source target, blurs it horizontally and then
// vertically, four samples per draw through four texture stages, and adds the blur onto the
// frame. Draws only in odd passes, so the pass-4 render it asks for never reaches it again.
class Glow : public GlowBase {
public:
    explicit Glow(Renderer* renderer);
    ~Glow() override;

    // The first argument is not read. Builds the quad (four texture sets), creates the targets
    // still missing, and sets halfSamples 2, shift spread / 3, alpha 0.2.
    void init(int unused, float spread);

    void render(EngineObject* requester, int pass) override;

    // Offset of sample i of 2n along the blur direction: (i - n) x shift / n; the sample reads
    // at u - offset.
    static float sampleOffset(int i, int halfSamples, float shift);
};
