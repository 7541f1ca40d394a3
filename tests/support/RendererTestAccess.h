#pragma once

#include "render/Renderer.h"

// Tests look at what reached the device under a Renderer (states, transforms, call counts);
// the engine itself never gets the device from it.
class RendererTestAccess {
public:
    static platform::Device* device(const Renderer* renderer) { return renderer->getDevice(); }
};
