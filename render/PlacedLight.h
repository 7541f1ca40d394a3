#pragma once

#include "core/Vector.h"
#include "render/ColoredLight.h"

// A coloured light that sits somewhere and fades with distance (point and spot lights).
class PlacedLight : public ColoredLight {
public:
    void setPosition(Vector value) { change(position, value); }
    // Constant, linear and quadratic factors.
    void setAttenuation(float a0, float a1, float a2);

protected:
    PlacedLight(Renderer* renderer, int type);
    void describe(platform::Light& light) const override;

private:
    Vector position{0.0f, 0.0f, 0.0f};
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
};
