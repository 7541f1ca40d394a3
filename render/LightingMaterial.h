#pragma once

#include "core/Color.h"

// The fixed-function lighting material the Renderer sends with setMaterial.
class LightingMaterial {
public:
    virtual ~LightingMaterial() = default;

    Color diffuse{0.0f, 0.0f, 0.0f, 1.0f};
    Color ambient{0.0f, 0.0f, 0.0f, 1.0f};
    Color specular{0.0f, 0.0f, 0.0f, 1.0f};
    Color emissive{0.0f, 0.0f, 0.0f, 1.0f};
    float power = 0.0f;
};
