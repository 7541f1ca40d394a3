#include "effects/Effect22Particle.h"

void Effect22Particle::step()
{
    if (move() && age > LIFETIME)
        done = true;
    age += STEP;
}
