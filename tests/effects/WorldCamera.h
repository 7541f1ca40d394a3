#pragma once

#include "core/Frustum.h"
#include "core/Matrix.h"
#include "core/Vector.h"
#include "render/Renderer.h"

// A perspective camera for effect pictures: 90 degrees across the width, a 4:3 frustum with
// near 1, at `eye` looking at `target`. A world point at depth z in front of it lands at x / z
// across the half width and y / (0.75 z) up the half height.
inline void placeWorldCamera(Renderer& renderer, const Vector& eye, const Vector& target, float farZ,
                             const Vector& up = Vector(0.0f, 1.0f, 0.0f))
{
    Frustum f(-1.0f, -0.75f, 1.0f, 0.75f, 1.0f, farZ, false);
    f.setUseAspect(false);
    renderer.setFrustum(f);
    Matrix camera;
    camera.lookAt(eye, target, up);
    renderer.setViewTransform(camera);
}

// The same, then the bound target cleared to black.
inline void startWorldFrame(Renderer& renderer, const Vector& eye, const Vector& target, float farZ,
                            const Vector& up = Vector(0.0f, 1.0f, 0.0f))
{
    renderer.beginScene();
    placeWorldCamera(renderer, eye, target, farZ, up);
    renderer.clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0.0f, 0.0f, 0.0f, 0.0f), 0, 1.0f);
}
