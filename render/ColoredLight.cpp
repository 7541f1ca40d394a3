/*
 * Fills in the device light's diffuse colour scaled by the intensity, with alpha left unscaled,
 * and the specular colour as stored.
 */
#include "render/ColoredLight.h"

#include "platform/gfx/GfxTypes.h"

ColoredLight::ColoredLight(Renderer* owner, int lightType) : Light(owner, lightType) {}

void ColoredLight::describe(platform::Light& light) const
{
    light.diffuse = {diffuse.r * intensity, diffuse.g * intensity, diffuse.b * intensity, diffuse.a};
    light.specular = {specular.r, specular.g, specular.b, specular.a};
}
