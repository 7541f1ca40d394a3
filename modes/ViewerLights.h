#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"

class AmbientLight;
class DirectionalLight;
class Renderer;

// The lights the viewer modes set up at init.
class ViewerLights {
public:
    // With RGBDirLights set: three enabled directional lights appended in this order, red
    // along (1, 0, 0), green along (0, -1, 0), blue along (0, 0, 1), white specular,
    // intensity 1. Without it: none.
    static void addColouredLights(Renderer* renderer, Array<SmartPtr<DirectionalLight>>& lights);
    // An enabled ambient light of grey ObjectBright (black when the key is missing).
    static SmartPtr<AmbientLight> makeAmbientLight(Renderer* renderer);
};
