#include "scene/nodes/OneSpot.h"

#include "scene/nodes/OnePositionInterPolator.h"
#include "scene/mesh/RecordIO.h"

OneSpot::OneSpot(const String& name, Renderer* renderer)
    : OneLight(name, TYPE_SPOT, renderer), light(new SpotLight(renderer))
{
}

void OneSpot::rendererChanged() { light = new SpotLight(renderer); }

Vector OneSpot::getLocation() { return animated(locationInterPolator, location); }

Vector OneSpot::getDirection() { return animatedDirection(directionInterPolator, direction); }

void OneSpot::setAgain()
{
    const Color c = getColor();
    light->setDiffuse(c);
    light->setSpecular(c);
    light->setIntensity(intensity);
    light->setDirection(placeDirection(getDirection()));
    light->setPosition(placePoint(getLocation()));
    const Vector a = attenuationOverRadius(attenuation, radius, "OneSpot::setAgain");
    light->setAttenuation(a.x, a.y, a.z);
    light->setTheta(beamWidth);
    light->setPhi(cutOffAngle);
    light->setEnabled(on);
}

void OneSpot::serialize(wFile* file)
{
    OneLight::serialize(file);
    recordIO::writeFloat(file, intensity);
    color.serialize(file);
    location.serialize(file);
    direction.serialize(file);
    attenuation.serialize(file);
    recordIO::writeFloat(file, beamWidth);
    recordIO::writeFloat(file, cutOffAngle);
    recordIO::writeFloat(file, radius);
}

void OneSpot::import(wFile* file)
{
    OneLight::import(file);
    intensity = recordIO::readFloat(file);
    color.import(file);
    location.import(file);
    direction.import(file);
    attenuation.import(file);
    beamWidth = recordIO::readFloat(file);
    cutOffAngle = recordIO::readFloat(file);
    radius = recordIO::readFloat(file);
}
