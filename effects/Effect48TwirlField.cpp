/*
 * Keeps the twirl field's radius from its object. For a particle inside the cylinder, it adds the
 * step that turns the particle about the vertical axis, plus a radial push.
 */
#include "effects/Effect48TwirlField.h"

#include "core/MathHelpers.h"

void Effect48TwirlField::takeWorldMatrix()
{
    Effect48Binding::takeWorldMatrix();
    radius = turnedAxisY(worldMatrix).length();
}

void Effect48TwirlField::accelerate(const Vector& p, Vector& a) const
{
    Vector d = p - worldMatrix.getTranslation();
    d.y = 0.0f;
    const float dist = d.length();
    if (!(dist < radius))
        return;
    const float turn = (innerSpeed + dist * (outerSpeed - innerSpeed) / radius) / 100.0f;
    const float angle = mathAtan2(d.x, d.z) + turn;
    const Vector delta(dist * mathSin(angle) - d.x, 0.0f, dist * mathCos(angle) - d.z);
    const float m = delta.length();
    // The radial term is scaled by the length m of the turn step, so where there is no turn there
    // is no drift either.
    a.add(Vector(delta.x + d.x * m * push, 0.0f, delta.z + d.z * m * push));
}
