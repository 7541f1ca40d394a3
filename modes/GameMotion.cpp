/*
 * Plain, stateless functions of the game clock: the light's circle, the eight copies' orbit and
 * the particles' wrapping drift.
 */
#include "modes/GameMotion.h"

#include "core/MathHelpers.h"
#include "core/Matrix.h"

namespace GameMotion {

Vector lightPosition(float t)
{
    Matrix turnX;
    turnX.rotationX(t / 3.33f);
    Matrix turnY;
    turnY.rotationY(t / 5.0f);
    Vector light(-200.0f, 0.0f, 0.0f);
    light.transformPoint(turnX * turnY);
    return light;
}

Vector copyPosition(float t, int i)
{
    const float phase = t / 3.0f + float(i);
    return Vector(100.0f * mathSin(phase), 100.0f * mathCos(phase), 100.0f * mathSin(t / 2.34f + 1.4f * float(i)));
}

void drift(Vector& position, float speed)
{
    position.x -= speed;
    // e.g. x = -490 at speed 18 becomes -508, so the particle re-enters at 500; at exactly -500 it
    // stays for one more step.
    if (position.x < -kParticleReach)
        position.x = kParticleReach;
}

} // namespace GameMotion
