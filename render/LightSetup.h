#pragma once

#include "core/Array.h"
#include "core/Color.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"

class AmbientLight;
class DirectionalLight;
class Renderer;

// How a directional light the code makes itself (not one a scene file brings) looks.
struct DirectionalLightDesc {
    Color diffuse;
    Color specular;
    // Need not be unit length.
    Vector direction;
    float intensity = 1.0f;
};

// The few light set-ups the sections and the viewer modes share. Every setter sends the light
// at once while it is on, so the order here is the order the device sees.
class LightSetup {
public:
    // Diffuse, specular, intensity, the direction normalised, then switched on.
    static SmartPtr<DirectionalLight> makeDirectional(Renderer* renderer, const DirectionalLightDesc& desc);
    // Three lights appended in this order, on: red along (1, 0, 0), green along (0, -1, 0),
    // blue along (0, 0, 1), white specular, intensity 1.
    static void addColoredLights(Renderer* renderer, Array<SmartPtr<DirectionalLight>>& lights);
    // White diffuse and specular at the intensity along the direction (as given), switched on.
    static void aimWhite(DirectionalLight& light, float intensity, const Vector& direction);
    // Lighting on, the light white at 13 along (0, 0, 1), the ambient white; both on.
    static void whiteKeyLighting(Renderer* renderer, DirectionalLight& light, AmbientLight& ambient);
};
