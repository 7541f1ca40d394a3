#pragma once

#include "core/Color.h"
#include "render/Light.h"

// The colour every device light carries: diffuse (scaled by the intensity when sent) and
// specular. Each setter sends the light at once while it is on.
class ColoredLight : public Light {
public:
    void setDiffuse(Color value) { change(diffuse, value); }
    void setSpecular(Color value) { change(specular, value); }
    void setIntensity(float value) { change(intensity, value); }

protected:
    ColoredLight(Renderer* renderer, int type);
    void describe(platform::Light& light) const override;

private:
    Color diffuse{0.0f, 0.0f, 0.0f, 1.0f};
    Color specular{0.0f, 0.0f, 0.0f, 1.0f};
    float intensity = 1.0f;
};
