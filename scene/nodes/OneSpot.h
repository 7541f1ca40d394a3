#pragma once

#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "render/SpotLight.h"
#include "scene/nodes/OneLight.h"

// A spot light (VRML SpotLight): beam width and cut-off are the inner and outer cone angles.
class OneSpot : public OneLight {
public:
    OneSpot(const String& name, Renderer* renderer);

    // Each stores the value, then setAgain.
    void setLocation(const Vector& value) { change(location, value); }
    void setDirection(const Vector& value) { change(direction, value); }
    void setAttenuation(const Vector& value) { change(attenuation, value); }
    void setBeamWidth(float value) { change(beamWidth, value); }
    void setCutOffAngle(float value) { change(cutOffAngle, value); }
    void setRadius(float value) { change(radius, value); }

    // Animated (stored back) or static.
    Vector getLocation();
    Vector getDirection();
    Vector getAttenuation() const { return attenuation; }
    float getBeamWidth() const { return beamWidth; }
    float getCutOffAngle() const { return cutOffAngle; }
    float getRadius() const { return radius; }

    void setDirectionInterPolator(OneRotationInterPolator* value) { directionInterPolator = value; }
    void setLocationInterPolator(OnePositionInterPolator* value) { locationInterPolator = value; }
    OneRotationInterPolator* getDirectionInterPolator() const { return directionInterPolator; }
    OnePositionInterPolator* getLocationInterPolator() const { return locationInterPolator; }
    SpotLight* getLight() const { return light.get(); }

    // Diffuse and specular the colour, the intensity as it is, direction and position placed
    // by the parent and the scene light matrix, attenuation over the radius, the cone angles
    // as stored; on or off by the flag.
    void setAgain() override;

    // Record: the light's, intensity, colour, location, direction, attenuation, beam width,
    // cut-off angle, radius.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

protected:
    void rendererChanged() override;

private:
    SmartPtr<SpotLight> light;
    Vector location{0.0f, 0.0f, 0.0f};
    Vector direction{0.0f, 0.0f, 0.0f};
    Vector attenuation{0.0f, 0.0f, 0.0f};
    float beamWidth = 0.0f;
    float cutOffAngle = 0.0f;
    float radius = 1.0f;
    OneRotationInterPolator* directionInterPolator = nullptr;
    OnePositionInterPolator* locationInterPolator = nullptr;
};
