/*
 * Ends a bubble when move returns true past kLifetime; it ages every step.
 */
#include "effects/Effect22Particle.h"

void Effect22Particle::step()
{
    if (move() && age > kLifetime)
        done = true;
    age += kStep;
}
