#pragma once

#include "production/StandInLayer.h"

// The production's second image layer (stand-in until it lands): fed fader 11; its value
// never switches it (its effect decides by the level).
class Layer2 : public StandInLayer {
public:
    explicit Layer2(MainPart* owner) : StandInLayer(owner, "Layer2") {}
    void init() { initStandIn(); }
    void setValue(float v) { value = v; }
};
