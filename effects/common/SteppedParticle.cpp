/*
 * Moves a stepped particle one step and copies its drawing fields into a particle of the drawing
 * set.
 */
#include "effects/common/SteppedParticle.h"

#include "effects/common/Particle.h"

bool SteppedParticle::move()
{
    // Written as !(age > 0) so that a NaN age also counts as fresh.
    if (!(age > 0.0))
        return false;
    position.add(velocity);
    velocity.add(acceleration);
    return true;
}

void SteppedParticle::copyTo(Particle& particle) const
{
    particle.material = material;
    particle.position.set(position);
    particle.color.set(color);
    particle.angle = angle;
    particle.size = size;
}
