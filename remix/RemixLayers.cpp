#include "remix/RemixLayers.h"

RemixLayers::RemixLayers(MainPart* owner) : Part(owner) {}

RemixLayers::~RemixLayers() = default;

void RemixLayers::init() {}

void RemixLayers::render(EngineObject*, int) {}

void RemixLayers::update(double) {}

void RemixLayers::setActive(bool active)
{
    running = active;
}

void RemixLayers::setTexture(SmartPtr<Texture> newTexture)
{
    texture = newTexture;
}
