#pragma once

#include "production/StandInLayer.h"

// An image layer of the production (stand-in until it lands): fed fader 15, on from 1e-7.
class Layer6 : public StandInLayer {
public:
    explicit Layer6(MainPart* owner) : StandInLayer(owner, "Layer6") {}
    void init() { initStandIn(); }
    void setValue(float v) { setValueSwitched(v); }
};
