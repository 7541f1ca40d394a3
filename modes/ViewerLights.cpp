#include "modes/ViewerLights.h"

#include "core/Color.h"
#include "core/IniFile.h"
#include "core/Vector.h"
#include "render/AmbientLight.h"
#include "render/DirectionalLight.h"

void ViewerLights::addColouredLights(Renderer* renderer, Array<SmartPtr<DirectionalLight>>& lights)
{
    if (!demoConfig.getBool("RGBDirLights"))
        return;
    struct Desc {
        Color diffuse;
        Vector direction;
    };
    const Desc descs[] = {
        {Color(1.0f, 0.0f, 0.0f, 1.0f), Vector(1.0f, 0.0f, 0.0f)},
        {Color(0.0f, 1.0f, 0.0f, 1.0f), Vector(0.0f, -1.0f, 0.0f)},
        {Color(0.0f, 0.0f, 1.0f, 1.0f), Vector(0.0f, 0.0f, 1.0f)},
    };
    for (const Desc& desc : descs) {
        SmartPtr<DirectionalLight> light = new DirectionalLight(renderer);
        lights.add(light);
        light->setDiffuse(desc.diffuse);
        light->setSpecular(Color(1.0f, 1.0f, 1.0f, 1.0f));
        light->setIntensity(1.0f);
        light->setDirection(desc.direction.getNormalized());
        light->setEnabled(true);
    }
}

SmartPtr<AmbientLight> ViewerLights::makeAmbientLight(Renderer* renderer)
{
    const float bright = demoConfig.getFloat("ObjectBright");
    SmartPtr<AmbientLight> light = new AmbientLight(renderer, Color(0.0f, 0.0f, 0.0f, 0.0f));
    light->setColor(Color(bright, bright, bright, 1.0f));
    light->setEnabled(true);
    return light;
}
