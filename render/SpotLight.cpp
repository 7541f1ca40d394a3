/*
 * Fills a device light from the placed light's fields, then adds the spot's direction and cone
 * angles.
 */
#include "render/SpotLight.h"

#include "platform/gfx/GfxTypes.h"

SpotLight::SpotLight(Renderer* owner) : PlacedLight(owner, TYPE_SPOT) {}

void SpotLight::describe(platform::Light& light) const
{
    PlacedLight::describe(light);
    light.direction = {direction.x, direction.y, direction.z};
    light.theta = theta;
    light.phi = phi;
}
