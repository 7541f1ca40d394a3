/*
 * Steps one spark: after each move its colour fades until it is near black and done.
 */
#include "effects/Effect19Particle.h"

void Effect19Particle::step()
{
    if (move()) {
        color.r *= kFade;
        color.g *= kFade;
        color.b *= kFade;
        if (color.r <= kFaded && color.g <= kFaded && color.b <= kFaded)
            done = true;
    }
    age += kStep;
}
