#include "effects/Effect19Particle.h"

void Effect19Particle::step()
{
    if (move()) {
        color.r *= FADE;
        color.g *= FADE;
        color.b *= FADE;
        if (color.r <= FADED && color.g <= FADED && color.b <= FADED)
            done = true;
    }
    age += STEP;
}
