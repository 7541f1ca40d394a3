#include "effects/Effect19Particle.h"

void Effect19Particle::step()
{
    if (move()) {
        colour.r *= FADE;
        colour.g *= FADE;
        colour.b *= FADE;
        if (colour.r <= FADED && colour.g <= FADED && colour.b <= FADED)
            done = true;
    }
    age += STEP;
}
