#include "effects/Effect48NewtonField.h"

void Effect48NewtonField::accelerate(const Vector& p, float newtonConstant, Vector& a) const
{
    const Vector d = p - worldMatrix.getTranslation();
    float distanceSquared = d.lengthSquared();
    if (distanceSquared < MIN_DISTANCE_SQUARED)
        distanceSquared = MIN_DISTANCE_SQUARED;
    a.sub(d * (strength / distanceSquared * newtonConstant));
}
