#pragma once

#include "core/Vector.h"

class Renderer;

// Where world points land on the bound target under the renderer's current camera and frustum
// (the global view transform included), for pixel checks of effects drawn in 3D.
namespace screen {

struct Point {
    float x = 0.0f; // pixels from the left edge
    float y = 0.0f; // pixels from the top edge
    float depth = 0.0f;
    int px() const { return int(x); }
    int py() const { return int(y); }
};

Point project(const Renderer& renderer, const Vector& world, int width, int height);

// An orthographic camera at eye looking at the origin, its frustum -size .. size without aspect
// correction (which shows -size / 2.003 .. size / 2.003), depth 1 .. 5000.
void orthoLookAt(Renderer& renderer, const Vector& eye, const Vector& up, float size);

} // namespace screen
