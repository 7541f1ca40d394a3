#pragma once

#include "core/Vector.h"
#include "scene/nodes/OneLight.h"

class PlacedLight;

// A scene light with a location and an attenuation over a radius in scene units (omni and
// spot). Each setter stores the value, then setAgain.
class OnePlacedLight : public OneLight {
public:
    void setLocation(const Vector& value) { change(location, value); }
    void setAttenuation(const Vector& value) { change(attenuation, value); }
    void setRadius(float value) { change(radius, value); }

    // Animated (stored back) or static.
    Vector getLocation();
    Vector getAttenuation() const { return attenuation; }
    float getRadius() const { return radius; }

    void setLocationInterPolator(OnePositionInterPolator* value) { locationInterPolator = value; }
    OnePositionInterPolator* getLocationInterPolator() const { return locationInterPolator; }

protected:
    OnePlacedLight(const String& name, int type, Renderer* renderer);

    // The location placed by the parent and the scene light matrix.
    void applyPosition(PlacedLight& light);
    // The attenuation factors divided by the radius (a0, a1 / r, a2 / r / r). A radius that
    // would send infinities to the device (0 above all) is taken as 1, reported once under
    // the caller's name.
    void applyAttenuation(PlacedLight& light, const char* where);

    Vector location{0.0f, 0.0f, 0.0f};
    Vector attenuation{0.0f, 0.0f, 0.0f};
    float radius = 1.0f;
    OnePositionInterPolator* locationInterPolator = nullptr;

private:
    bool radiusReported = false;
};
