/*
 * Adds the direction to the colour fields that ColoredLight fills in for the device light.
 */
#include "render/DirectionalLight.h"

#include "platform/gfx/GfxTypes.h"

DirectionalLight::DirectionalLight(Renderer* owner) : ColoredLight(owner, TYPE_DIRECTIONAL) {}

void DirectionalLight::describe(platform::Light& light) const
{
    ColoredLight::describe(light);
    light.direction = {direction.x, direction.y, direction.z};
}
