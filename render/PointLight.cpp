/*
 * Only fixes the light type to point; all behaviour is inherited.
 */
#include "render/PointLight.h"

PointLight::PointLight(Renderer* owner) : PlacedLight(owner, TYPE_POINT) {}
