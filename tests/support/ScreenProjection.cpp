/*
 * Maps world points to pixels with the renderer's camera and frustum, and sets an orthographic
 * look-at camera for tests.
 */
#include "tests/support/ScreenProjection.h"

#include "core/Frustum.h"
#include "core/Matrix.h"
#include "render/Renderer.h"

namespace screen {

Point project(const Renderer& renderer, const Vector& world, int width, int height)
{
    // The combined camera transform is inverted into a world-to-view matrix; points are row
    // vectors, so row 3 holds the translation.
    Matrix view = renderer.getViewTransform() * renderer.getGlobalViewTransform();
    view.invert();
    const Matrix m = view * renderer.getProjection();
    const float x = world.x * m.m[0][0] + world.y * m.m[1][0] + world.z * m.m[2][0] + m.m[3][0];
    const float y = world.x * m.m[0][1] + world.y * m.m[1][1] + world.z * m.m[2][1] + m.m[3][1];
    const float z = world.x * m.m[0][2] + world.y * m.m[1][2] + world.z * m.m[2][2] + m.m[3][2];
    const float w = world.x * m.m[0][3] + world.y * m.m[1][3] + world.z * m.m[2][3] + m.m[3][3];
    Point p;
    // Divided by w, x and y run -1..1; for width 640, x/w = 0 gives pixel 320, and y is flipped so
    // +1 is the top edge.
    p.x = (x / w + 1.0f) * 0.5f * float(width);
    p.y = (1.0f - y / w) * 0.5f * float(height);
    p.depth = z / w;
    return p;
}

void orthoLookAt(Renderer& renderer, const Vector& eye, const Vector& up, float size)
{
    Frustum f(-size, -size, size, size, 1.0f, 5000.0f, true);
    f.setUseAspect(false);
    renderer.setFrustum(f);
    Matrix camera;
    camera.lookAt(eye, Vector(0.0f, 0.0f, 0.0f), up);
    renderer.setViewTransform(camera);
}

} // namespace screen
