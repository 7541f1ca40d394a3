#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"

class AmbientLight;
class DirectionalLight;
class Renderer;

// The lights the viewer modes set up at init.
class ViewerLights {
public:
    // With RGBDirLights set: the three coloured lights (LightSetup::addColoredLights)
    // appended. Without it: none.
    static void addColoredLights(Renderer* renderer, Array<SmartPtr<DirectionalLight>>& lights);
    // An enabled ambient light of grey ObjectBright (black when the key is missing).
    static SmartPtr<AmbientLight> makeAmbientLight(Renderer* renderer);
};
