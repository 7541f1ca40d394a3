/*
 * Builds the viewer modes' start-up lights from demoConfig: the optional coloured directional
 * lights and one grey ambient light.
 */
#include "modes/ViewerLights.h"

#include "core/Color.h"
#include "core/IniFile.h"
#include "render/AmbientLight.h"
#include "render/DirectionalLight.h"
#include "render/LightSetup.h"

void ViewerLights::addColoredLights(Renderer* renderer, Array<SmartPtr<DirectionalLight>>& lights)
{
    if (demoConfig.getBool("RGBDirLights"))
        LightSetup::addColoredLights(renderer, lights);
}

SmartPtr<AmbientLight> ViewerLights::makeAmbientLight(Renderer* renderer)
{
    const float bright = demoConfig.getFloat("ObjectBright");
    // Made black, then set to grey at ObjectBright with alpha 1: ObjectBright 0.3 gives (0.3, 0.3,
    // 0.3, 1).
    SmartPtr<AmbientLight> light = new AmbientLight(renderer, Color(0.0f, 0.0f, 0.0f, 0.0f));
    light->setColor(Color(bright, bright, bright, 1.0f));
    light->setEnabled(true);
    return light;
}
