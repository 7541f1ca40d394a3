/*
 * Adds position and attenuation to the coloured light's description.
 */
#include "render/PlacedLight.h"

#include "platform/gfx/GfxTypes.h"

PlacedLight::PlacedLight(Renderer* owner, int lightType) : ColoredLight(owner, lightType) {}

void PlacedLight::setAttenuation(float a0, float a1, float a2)
{
    attenuation0 = a0;
    attenuation1 = a1;
    attenuation2 = a2;
    // One update for all three factors, so an enabled light is sent once, not three times.
    update();
}

void PlacedLight::describe(platform::Light& light) const
{
    ColoredLight::describe(light);
    light.position = {position.x, position.y, position.z};
    light.attenuation0 = attenuation0;
    light.attenuation1 = attenuation1;
    light.attenuation2 = attenuation2;
}
