#pragma once

#include "core/Vector.h"
#include "render/DirectionalLight.h"
#include "scene/nodes/OneDeviceLight.h"
#include "scene/nodes/OneLight.h"

// A directional light (VRML DirectionalLight).
class OneDirectional : public OneDeviceLight<OneLight, DirectionalLight> {
public:
    OneDirectional(const String& name, Renderer* renderer);

    // Stores the value, then setAgain.
    void setDirection(const Vector& value) { change(direction, value); }
    // Animated (stored back: the rotation axis) or static.
    Vector getDirection();

    void setDirectionInterPolator(OneRotationInterPolator* value) { directionInterPolator = value; }
    OneRotationInterPolator* getDirectionInterPolator() const { return directionInterPolator; }

    // Diffuse and specular the colour, intensity halved, direction turned by the parent and
    // the scene light matrix; on or off by the flag.
    void setAgain() override;

    // Record: the light's, intensity, colour, direction.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

private:
    Vector direction{0.0f, 0.0f, 0.0f};
    OneRotationInterPolator* directionInterPolator = nullptr;
};
