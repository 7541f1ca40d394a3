#include "render/PointLight.h"

#include "platform/gfx/GfxTypes.h"

PointLight::PointLight(Renderer* owner) : Light(owner, TYPE_POINT) {}

void PointLight::setDiffuse(Color value)
{
    diffuse = value;
    update();
}

void PointLight::setSpecular(Color value)
{
    specular = value;
    update();
}

void PointLight::setPosition(Vector value)
{
    position = value;
    update();
}

void PointLight::setIntensity(float value)
{
    intensity = value;
    update();
}

void PointLight::setAttenuation(float a0, float a1, float a2)
{
    attenuation0 = a0;
    attenuation1 = a1;
    attenuation2 = a2;
    update();
}

void PointLight::describe(platform::Light& light) const
{
    light.diffuse = {diffuse.r * intensity, diffuse.g * intensity, diffuse.b * intensity, diffuse.a};
    light.specular = {specular.r, specular.g, specular.b, specular.a};
    light.position = {position.x, position.y, position.z};
    light.attenuation0 = attenuation0;
    light.attenuation1 = attenuation1;
    light.attenuation2 = attenuation2;
}
