#pragma once

#include "core/Color.h"
#include "core/Vector.h"
#include "render/Light.h"

class PointLight : public Light {
public:
    explicit PointLight(Renderer* renderer);

    void setDiffuse(Color value);
    void setSpecular(Color value);
    void setPosition(Vector value);
    void setIntensity(float value);
    void setAttenuation(float a0, float a1, float a2);

protected:
    void describe(platform::Light& light) const override;

private:
    Color diffuse{0.0f, 0.0f, 0.0f, 1.0f};
    Color specular{0.0f, 0.0f, 0.0f, 1.0f};
    Vector position{0.0f, 0.0f, 0.0f};
    float intensity = 1.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
};
