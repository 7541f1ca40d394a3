#pragma once

#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "render/PointLight.h"
#include "scene/nodes/OneLight.h"

// A point light (VRML PointLight). Its radius is in scene units and divides the attenuation.
class OneOmni : public OneLight {
public:
    OneOmni(const String& name, Renderer* renderer);

    // Each stores the value, then setAgain.
    void setLocation(const Vector& value) { change(location, value); }
    void setAttenuation(const Vector& value) { change(attenuation, value); }
    void setRadius(float value) { change(radius, value); }

    // Animated (stored back) or static.
    Vector getLocation();
    Vector getAttenuation() const { return attenuation; }
    float getRadius() const { return radius; }

    void setLocationInterPolator(OnePositionInterPolator* value) { locationInterPolator = value; }
    OnePositionInterPolator* getLocationInterPolator() const { return locationInterPolator; }
    PointLight* getLight() const { return light.get(); }

    // Diffuse and specular the colour, intensity halved, attenuation over the radius,
    // position placed by the parent and the scene light matrix; on or off by the flag.
    void setAgain() override;

    // Record: the light's, location, attenuation, intensity, colour, radius.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

protected:
    void rendererChanged() override;

private:
    SmartPtr<PointLight> light;
    Vector location{0.0f, 0.0f, 0.0f};
    Vector attenuation{0.0f, 0.0f, 0.0f};
    float radius = 1.0f;
    OnePositionInterPolator* locationInterPolator = nullptr;
};
