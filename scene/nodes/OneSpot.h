#pragma once

#include "core/Vector.h"
#include "render/SpotLight.h"
#include "scene/nodes/OneDeviceLight.h"
#include "scene/nodes/OnePlacedLight.h"

// A spot light (VRML SpotLight): beam width and cut-off are the inner and outer cone angles.
class OneSpot : public OneDeviceLight<OnePlacedLight, SpotLight> {
public:
    OneSpot(const String& name, Renderer* renderer);

    // Each setter stores the value, then setAgain. The direction is animated (stored back:
    // the rotation axis) or static.
    void setDirection(const Vector& value) { change(direction, value); }
    Vector getDirection();
    void setDirectionInterPolator(OneRotationInterPolator* value) { directionInterPolator = value; }
    OneRotationInterPolator* getDirectionInterPolator() const { return directionInterPolator; }
    void setBeamWidth(float value) { change(beamWidth, value); }
    float getBeamWidth() const { return beamWidth; }
    void setCutOffAngle(float value) { change(cutOffAngle, value); }
    float getCutOffAngle() const { return cutOffAngle; }

    // Diffuse and specular the colour, the intensity as it is, direction and position placed
    // by the parent and the scene light matrix, attenuation over the radius, the cone angles
    // as stored; on or off by the flag.
    void setAgain() override;

    // Record: the light's, intensity, colour, location, direction, attenuation, beam width,
    // cut-off angle, radius.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

private:
    Vector direction{0.0f, 0.0f, 0.0f};
    float beamWidth = 0.0f;
    float cutOffAngle = 0.0f;
    OneRotationInterPolator* directionInterPolator = nullptr;
};
