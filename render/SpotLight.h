/*
 * Declares a spot light: a placed light with a direction and two cone angles. Each setter goes
 * through change, and describe adds these fields to the device light.
 */
#pragma once

#include "core/Vector.h"
#include "render/PlacedLight.h"

class SpotLight : public PlacedLight {
public:
    explicit SpotLight(Renderer* renderer);

    void setDirection(Vector value) { change(direction, value); }
    // Inner and outer cone angles, radians.
    void setTheta(float value) { change(theta, value); }
    void setPhi(float value) { change(phi, value); }

protected:
    void describe(platform::Light& light) const override;

private:
    Vector direction{0.0f, 0.0f, 0.0f};
    float theta = 0.0f;
    float phi = 0.0f;
};
