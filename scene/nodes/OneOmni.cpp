#include "scene/nodes/OneOmni.h"

#include "scene/nodes/OnePositionInterPolator.h"
#include "scene/mesh/RecordIO.h"

OneOmni::OneOmni(const String& name, Renderer* renderer)
    : OneLight(name, TYPE_OMNI, renderer), light(new PointLight(renderer))
{
}

void OneOmni::rendererChanged() { light = new PointLight(renderer); }

Vector OneOmni::getLocation() { return animated(locationInterPolator, location); }

void OneOmni::setAgain()
{
    const Color c = getColor();
    light->setDiffuse(c);
    light->setSpecular(c);
    light->setIntensity(intensity * 0.5f);
    const Vector a = attenuationOverRadius(attenuation, radius, "OneOmni::setAgain");
    light->setAttenuation(a.x, a.y, a.z);
    light->setPosition(placePoint(getLocation()));
    light->setEnabled(on);
}

void OneOmni::serialize(wFile* file)
{
    OneLight::serialize(file);
    location.serialize(file);
    attenuation.serialize(file);
    recordIO::writeFloat(file, intensity);
    color.serialize(file);
    recordIO::writeFloat(file, radius);
}

void OneOmni::import(wFile* file)
{
    OneLight::import(file);
    location.import(file);
    attenuation.import(file);
    intensity = recordIO::readFloat(file);
    color.import(file);
    radius = recordIO::readFloat(file);
}
