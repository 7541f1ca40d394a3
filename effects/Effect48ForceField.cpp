/*
 * Refreshes the force field's inverse matrix and push direction from its object. Each particle
 * whose point lands in the unit cube, once taken into the object's local space, gets a constant
 * push.
 */
#include "effects/Effect48ForceField.h"

void Effect48ForceField::takeWorldMatrix()
{
    Effect48Binding::takeWorldMatrix();
    direction = turnedAxisY(worldMatrix);
    direction.normalize();
    inverseMatrix = worldMatrix;
    inverseMatrix.invert();
}

void Effect48ForceField::accelerate(const Vector& p, Vector& a) const
{
    Vector q = p;
    q.transformPoint(inverseMatrix);
    if (q.x >= -1.0f && q.x <= 1.0f && q.y >= -1.0f && q.y <= 1.0f && q.z >= -1.0f && q.z <= 1.0f)
        a.add(direction * strength);
}
