#include "render/DirectionalLight.h"

#include "platform/gfx/GfxTypes.h"

DirectionalLight::DirectionalLight(Renderer* owner) : Light(owner, TYPE_DIRECTIONAL) {}

void DirectionalLight::setDiffuse(Color value)
{
    diffuse = value;
    update();
}

void DirectionalLight::setSpecular(Color value)
{
    specular = value;
    update();
}

void DirectionalLight::setDirection(Vector value)
{
    direction = value;
    update();
}

void DirectionalLight::setIntensity(float value)
{
    intensity = value;
    update();
}

void DirectionalLight::describe(platform::Light& light) const
{
    light.diffuse = {diffuse.r * intensity, diffuse.g * intensity, diffuse.b * intensity, diffuse.a};
    light.specular = {specular.r, specular.g, specular.b, specular.a};
    light.direction = {direction.x, direction.y, direction.z};
}
