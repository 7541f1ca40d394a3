#include "production/StandInLayer.h"

#include "production/StandInTrace.h"

StandInLayer::StandInLayer(MainPart* owner, const char* layerName) : Layer(owner), name(layerName) {}

StandInLayer::~StandInLayer() = default;

void StandInLayer::initStandIn()
{
    // init puts the layer's value back to 0.
    value = 0.0f;
    StandInTrace::note(name, "init");
}

void StandInLayer::setActive(bool on)
{
    // The base Layer records the flag first; the report then carries 1 or 0.
    Layer::setActive(on);
    StandInTrace::note(name, "setActive", on ? 1 : 0);
}

void StandInLayer::update(double) { StandInTrace::note(name, "update"); }

void StandInLayer::render(EngineObject*, int pass) { StandInTrace::note(name, "render", pass); }
