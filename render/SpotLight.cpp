#include "render/SpotLight.h"

#include "platform/gfx/GfxTypes.h"

SpotLight::SpotLight(Renderer* owner) : Light(owner, TYPE_SPOT) {}

void SpotLight::setDiffuse(Color value)
{
    diffuse = value;
    update();
}

void SpotLight::setSpecular(Color value)
{
    specular = value;
    update();
}

void SpotLight::setPosition(Vector value)
{
    position = value;
    update();
}

void SpotLight::setDirection(Vector value)
{
    direction = value;
    update();
}

void SpotLight::setIntensity(float value)
{
    intensity = value;
    update();
}

void SpotLight::setAttenuation(float a0, float a1, float a2)
{
    attenuation0 = a0;
    attenuation1 = a1;
    attenuation2 = a2;
    update();
}

void SpotLight::setTheta(float value)
{
    theta = value;
    update();
}

void SpotLight::setPhi(float value)
{
    phi = value;
    update();
}

void SpotLight::describe(platform::Light& light) const
{
    light.diffuse = {diffuse.r * intensity, diffuse.g * intensity, diffuse.b * intensity, diffuse.a};
    light.specular = {specular.r, specular.g, specular.b, specular.a};
    light.position = {position.x, position.y, position.z};
    light.direction = {direction.x, direction.y, direction.z};
    light.attenuation0 = attenuation0;
    light.attenuation1 = attenuation1;
    light.attenuation2 = attenuation2;
    light.theta = theta;
    light.phi = phi;
}
