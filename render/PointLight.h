#pragma once

#include "render/PlacedLight.h"

// Shines every way from its position.
class PointLight : public PlacedLight {
public:
    explicit PointLight(Renderer* renderer);
};
