/*
 * Drives a device spot light from a scene spot node: setAgain pushes the colour, the placed
 * direction, the position, the attenuation and both cone angles onto the light. serialize and
 * import store the base light's record followed by the spot's own values in one shared order.
 */
#include "scene/nodes/OneSpot.h"

#include "scene/mesh/RecordIO.h"

OneSpot::OneSpot(const String& name, Renderer* renderer) : OneDeviceLight(name, TYPE_SPOT, renderer) {}

// Uses the interpolator's value when one is bound, otherwise the stored direction.
Vector OneSpot::getDirection() { return animatedDirection(directionInterPolator, direction); }

void OneSpot::setAgain()
{
    applyColor(*light, 1.0f);
    light->setDirection(placeDirection(getDirection()));
    applyPosition(*light);
    applyAttenuation(*light, "OneSpot::setAgain");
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

// Fields are read in exactly the order serialize writes them; a change to one method must be made
// to the other, or every later field is read shifted.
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
