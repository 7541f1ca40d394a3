#pragma once

#include "render/PointLight.h"
#include "scene/nodes/OneDeviceLight.h"
#include "scene/nodes/OnePlacedLight.h"

// A point light (VRML PointLight).
class OneOmni : public OneDeviceLight<OnePlacedLight, PointLight> {
public:
    OneOmni(const String& name, Renderer* renderer);

    // Diffuse and specular the colour, intensity halved, attenuation over the radius,
    // position placed by the parent and the scene light matrix; on or off by the flag.
    void setAgain() override;

    // Record: the light's, location, attenuation, intensity, colour, radius.
    void serialize(wFile* file) override;
    void import(wFile* file) override;
};
