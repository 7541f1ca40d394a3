/*
 * Point light: setAgain pushes the colour at half intensity, the attenuation over the radius, the
 * placed location and the on flag into the device light. The record extends the base light's, and
 * import reads the fields in exactly the order serialize writes them.
 */
#include "scene/nodes/OneOmni.h"

#include "scene/mesh/RecordIO.h"

OneOmni::OneOmni(const String& name, Renderer* renderer) : OneDeviceLight(name, TYPE_OMNI, renderer) {}

void OneOmni::setAgain()
{
    applyColor(*light, 0.5f);
    applyAttenuation(*light, "OneOmni::setAgain");
    applyPosition(*light);
    light->setEnabled(on);
}

void OneOmni::serialize(wFile* file)
{
    OneLight::serialize(file);
    // The stored location, which getLocation may have overwritten with its last animated value.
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
