#pragma once

#include "effects/common/LineTrails.h"

// trailCount line trails whose heads wander over a sphere of radius 500 on paths of nested
// sines of the object's time. The colour is brightest in the middle of a trail,
// f = 0.5 + 0.5 sin((1 - k / 16) pi). Stiffness 0.75, links 20 long; drawn under the caller's
// world matrix in pass 1 and any pass with the layer bit (16).
class Effect36Object : public LineTrails {
public:
    Effect36Object(Renderer* renderer, int trailCount, int linkCount);
    ~Effect36Object() override;

    static float colorFactor(int k, int n);
    // Head of trail `index` at `time`: (0, 0, 1) turned about x, then about y, times 500.
    static Vector headPosition(int index, float time);
    Vector getHeadPosition(int index) const { return headPosition(index, time); }

    // Written by the effect before each render.
    float time = 0.0f;

protected:
    void computeHeads() override;
    bool drawsIn(int pass) const override;
    bool worldSpacePoints() const override { return false; }
};
