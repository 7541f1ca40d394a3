#pragma once

#include "effects/common/GlowBase.h"

// A glow of many separately weighted samples: the captured glow sources are added 2n times
// horizontally and then 2n times vertically, one draw per sample, each shifted copy weighted
// by a sine bump that peaks at the middle sample. The remix mode's glow type 1.
class Glow2 : public GlowBase {
public:
    // alpha starts at 0.2, so a render before the owner's first write still blurs.
    explicit Glow2(Renderer* renderer);
    ~Glow2() override;

    // Builds the quad (one texture set, refreshable), creates the targets still missing, and
    // sets halfSamples to count and shift to spread (not divided). alpha is the owner's.
    void init(int count, float spread);

    // Odd passes: capture, 2n horizontal and 2n vertical draws, then the sum added onto the
    // frame.
    void render(EngineObject* requester, int pass) override;

    // Weight of sample i of 2n: (0.5 + 0.5 sin(pi i / 2n)) / n.
    static float sampleWeight(int i, int halfSamples);

private:
    // 2n draws into the bound target, each with the window shifted along u (or v).
    void blurPass(bool vertical);
};
