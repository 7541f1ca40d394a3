/*
 * Location and attenuation helpers for omni and spot lights; applyAttenuation scales the factors
 * by the radius before handing them to the device light.
 */
#include "scene/nodes/OnePlacedLight.h"

#include "core/Debug.h"
#include "render/PlacedLight.h"
#include "scene/nodes/OnePositionInterPolator.h"

#include <cmath>

OnePlacedLight::OnePlacedLight(const String& name, int type, Renderer* renderer) : OneLight(name, type, renderer) {}

Vector OnePlacedLight::getLocation() { return animated(locationInterPolator, location); }

void OnePlacedLight::applyPosition(PlacedLight& light) { light.setPosition(placePoint(getLocation())); }

void OnePlacedLight::applyAttenuation(PlacedLight& light, const char* where)
{
    // Example: attenuation (1, 0.5, 0.2) with radius 10 gives (1, 0.05, 0.002); a0 is never
    // divided.
    float a1 = attenuation.y / radius;
    float a2 = attenuation.z / radius / radius;
    // Radius 0 gives an infinity, or a NaN when the factor is also 0; both fall back to the
    // undivided factors.
    if (!std::isfinite(a1) || !std::isfinite(a2)) {
        a1 = attenuation.y;
        a2 = attenuation.z;
        if (!radiusReported) {
            radiusReported = true;
            debugLine(where, String("radius gives no finite attenuation, taken as 1:") + name);
        }
    }
    light.setAttenuation(attenuation.x, a1, a2);
}
