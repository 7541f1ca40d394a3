#pragma once

#include "production/StandInLayer.h"

// An image layer of the production (stand-in until it lands): fed fader 14, on from 1e-7.
class Layer5 : public StandInLayer {
public:
    explicit Layer5(MainPart* owner) : StandInLayer(owner, "Layer5") {}
    void init() { initStandIn(); }
    void setValue(float v) { setValueSwitched(v); }
};
