/*
 * Sets user clip planes from three points of an effect's space. It switches CLIPPLANEENABLE bits
 * by reading the current value back and changing only the given bits, so planes enabled elsewhere
 * stay on.
 */
#include "effects/common/ClipPlanes.h"

#include "render/RenderState.h"
#include "render/Renderer.h"

Quaternion ClipPlanes::through(const Vector& p1, const Vector& p2, const Vector& p3, const Matrix& space)
{
    Vector a = p1, b = p2, c = p3;
    // The points are carried by space before the plane is made, so the plane is in that space.
    a.transformPoint(space);
    b.transformPoint(space);
    c.transformPoint(space);
    Quaternion plane;
    plane.setPlane(a, b, c);
    return plane;
}

void ClipPlanes::set(Renderer* renderer, int index, const Vector& p1, const Vector& p2, const Vector& p3,
                     const Matrix& space)
{
    renderer->setClipPlane(index, through(p1, p2, p3, space));
}

void ClipPlanes::enable(Renderer* renderer, std::uint32_t bits)
{
    renderer->setRenderState(RS_CLIPPLANEENABLE, renderer->getRenderState(RS_CLIPPLANEENABLE) | bits);
}

void ClipPlanes::disable(Renderer* renderer, std::uint32_t bits)
{
    renderer->setRenderState(RS_CLIPPLANEENABLE, renderer->getRenderState(RS_CLIPPLANEENABLE) & ~bits);
}
