/*
 * Adds the Newton field's pull toward its object's origin, with the squared distance clamped so
 * that a particle at the centre still gets a finite pull.
 */
#include "effects/Effect48NewtonField.h"

void Effect48NewtonField::accelerate(const Vector& p, float newtonConstant, Vector& a) const
{
    const Vector d = p - worldMatrix.getTranslation();
    float distanceSquared = d.lengthSquared();
    if (distanceSquared < kMinDistanceSquared)
        distanceSquared = kMinDistanceSquared;
    a.sub(d * (strength / distanceSquared * newtonConstant));
}
