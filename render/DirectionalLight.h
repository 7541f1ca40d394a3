#pragma once

#include "core/Color.h"
#include "core/Vector.h"
#include "render/Light.h"

class DirectionalLight : public Light {
public:
    explicit DirectionalLight(Renderer* renderer);

    void setDiffuse(Color value);
    void setSpecular(Color value);
    void setDirection(Vector value);
    void setIntensity(float value);

protected:
    void describe(platform::Light& light) const override;

private:
    Color diffuse{0.0f, 0.0f, 0.0f, 1.0f};
    Color specular{0.0f, 0.0f, 0.0f, 1.0f};
    Vector direction{1.0f, 0.0f, 0.0f};
    float intensity = 1.0f;
};
