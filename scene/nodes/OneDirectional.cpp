/*
 * Directional scene light: setAgain pushes the colour at half intensity, then the placed
 * direction, then the on flag into the device light, and the record extends the base light's with
 * intensity, colour and direction.
 */
#include "scene/nodes/OneDirectional.h"

#include "scene/mesh/RecordIO.h"

OneDirectional::OneDirectional(const String& name, Renderer* renderer)
    : OneDeviceLight(name, TYPE_DIRECTIONAL, renderer)
{
}

Vector OneDirectional::getDirection() { return animatedDirection(directionInterPolator, direction); }

void OneDirectional::setAgain()
{
    applyColor(*light, 0.5f);
    light->setDirection(placeDirection(getDirection()));
    light->setEnabled(on);
}

void OneDirectional::serialize(wFile* file)
{
    OneLight::serialize(file);
    recordIO::writeFloat(file, intensity);
    color.serialize(file);
    // The stored direction, which getDirection may have overwritten with the last animated axis.
    direction.serialize(file);
}

void OneDirectional::import(wFile* file)
{
    OneLight::import(file);
    intensity = recordIO::readFloat(file);
    color.import(file);
    direction.import(file);
}
