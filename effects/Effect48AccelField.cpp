/*
 * Keeps the acceleration field's radius in step with its object and adds a velocity-scaled push
 * for a particle inside the sphere, fading out just beyond it.
 */
#include "effects/Effect48AccelField.h"

void Effect48AccelField::takeWorldMatrix()
{
    Effect48Binding::takeWorldMatrix();
    radius = turnedAxisY(worldMatrix).length();
}

void Effect48AccelField::accelerate(const Vector& p, const Vector& v, Vector& a) const
{
    const float dist = (p - worldMatrix.getTranslation()).length();
    if (dist < radius)
        a.add(v * factor);
    else if (dist < radius * (1.0f + falloff))
        a.add(v * (factor * (1.0f - (dist - radius) / radius / falloff)));
}
