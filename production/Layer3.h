#pragma once

#include "production/StandInLayer.h"

// An image layer of the production (stand-in until it lands): fed fader 12, on from 1e-7.
class Layer3 : public StandInLayer {
public:
    explicit Layer3(MainPart* owner) : StandInLayer(owner, "Layer3") {}
    void init() { initStandIn(); }
    void setValue(float v) { setValueSwitched(v); }
};
