#pragma once

#include "production/StandInLayer.h"

// The production's page of names (stand-in until it lands): no value; the Cube draws it last,
// in the frame's pass only, while note 23 is held.
class LayerText : public StandInLayer {
public:
    explicit LayerText(MainPart* owner) : StandInLayer(owner, "LayerText") {}
    void init() { initStandIn(); }
};
