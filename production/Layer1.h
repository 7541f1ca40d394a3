#pragma once

#include "production/StandInLayer.h"

// The production's first image layer (stand-in until it lands): fed 2 - 2 x fader 10, on at
// 1.9999999 and below.
class Layer1 : public StandInLayer {
public:
    explicit Layer1(MainPart* owner) : StandInLayer(owner, "Layer1") {}
    void init() { initStandIn(); }
    // On while v <= the single-precision 1.9999999 (both widened to double), then keeps v.
    void setValue(float v)
    {
        setActive(double(v) <= double(1.9999999f));
        value = v;
    }
};
