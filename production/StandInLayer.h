#pragma once

#include "production/Layer.h"

// An image layer of the production until the real one lands: it keeps its value and active
// flag as the real layer does (each stand-in has the real setValue), draws nothing, and
// reports what it is asked (StandInTrace). The classes built on it (Layer1.h, ...) have the
// constructor, init and setValue the Cube calls, so a real layer drops in class by class.
class StandInLayer : public Layer {
public:
    // name: what the trace calls it.
    StandInLayer(MainPart* owner, const char* name);
    ~StandInLayer() override;

    void setActive(bool on) override;
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    const char* getName() const { return name; }

protected:
    void initStandIn();

    const char* name;
};
