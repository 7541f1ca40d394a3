/*
 * Builds and configures directional and ambient lights for shared set-ups; each helper sets
 * colours, intensity and direction before switching the light on.
 */
#include "render/LightSetup.h"

#include "render/AmbientLight.h"
#include "render/DirectionalLight.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

SmartPtr<DirectionalLight> LightSetup::makeDirectional(Renderer* renderer, const DirectionalLightDesc& desc)
{
    SmartPtr<DirectionalLight> light = new DirectionalLight(renderer);
    light->setDiffuse(desc.diffuse);
    light->setSpecular(desc.specular);
    light->setIntensity(desc.intensity);
    // Normalised here, so a desc direction of (0, 0, 5) arrives as (0, 0, 1).
    light->setDirection(desc.direction.getNormalized());
    // Switched on last, so setEnabled sends the light with everything set above.
    light->setEnabled(true);
    return light;
}

void LightSetup::addColoredLights(Renderer* renderer, Array<SmartPtr<DirectionalLight>>& lights)
{
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    // Intensity is left out of each entry and stays at its default of 1.
    const DirectionalLightDesc descs[] = {
        {Color(1.0f, 0.0f, 0.0f, 1.0f), white, Vector(1.0f, 0.0f, 0.0f)},
        {Color(0.0f, 1.0f, 0.0f, 1.0f), white, Vector(0.0f, -1.0f, 0.0f)},
        {Color(0.0f, 0.0f, 1.0f, 1.0f), white, Vector(0.0f, 0.0f, 1.0f)},
    };
    for (const DirectionalLightDesc& desc : descs)
        lights.add(makeDirectional(renderer, desc));
}

void LightSetup::aimWhite(DirectionalLight& light, float intensity, const Vector& direction)
{
    light.setDiffuse(Color(1.0f, 1.0f, 1.0f, 1.0f));
    light.setSpecular(Color(1.0f, 1.0f, 1.0f, 1.0f));
    light.setIntensity(intensity);
    // Unlike makeDirectional, the direction is used as given, not normalised.
    light.setDirection(direction);
    light.setEnabled(true);
}

void LightSetup::whiteKeyLighting(Renderer* renderer, DirectionalLight& light, AmbientLight& ambient)
{
    // Lighting is switched on before either light is enabled.
    renderer->setRenderState(RS_LIGHTING, 1);
    aimWhite(light, 13.0f, Vector(0.0f, 0.0f, 1.0f));
    ambient.setColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    ambient.setEnabled(true);
}
