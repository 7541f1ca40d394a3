#pragma once

#include "production/StandInLayer.h"

// A lyric-line layer of the production (stand-in until it lands); the Cube holds two, the
// variants 0 and 1, both fed fader 16. Any value switches it on.
class Layers : public StandInLayer {
public:
    explicit Layers(MainPart* owner) : StandInLayer(owner, "Layers") {}
    void init(int newVariant)
    {
        variant = newVariant;
        name = variant == 0 ? "Layers0" : "Layers1";
        initStandIn();
    }
    void setValue(float v)
    {
        setActive(true);
        value = v;
    }
    int getVariant() const { return variant; }

private:
    int variant = 0;
};
