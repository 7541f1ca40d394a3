/*
 * Builds the viewer modes' floor mirror: a plane at y = -100 given by three points and a matching
 * translation, returned stopped.
 */
#include "modes/FloorMirror.h"

#include "core/Matrix.h"
#include "core/Vector.h"
#include "effects/Effect6.h"

SmartPtr<Effect6> makeFloorMirror(Renderer* renderer)
{
    const float floorY = -100.0f;
    SmartPtr<Effect6> mirror = new Effect6(renderer);
    mirror->init(Vector(0.0f, floorY, 0.0f), Vector(1.0f, floorY, 0.0f), Vector(0.0f, floorY, 1.0f),
                 Matrix(Vector(0.0f, floorY, 0.0f)));
    mirror->setRunning(false);
    return mirror;
}
