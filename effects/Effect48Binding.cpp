/*
 * Copies the bound object's world matrix into the record and turns the unit y axis by a matrix,
 * for the field records to use.
 */
#include "effects/Effect48Binding.h"

void Effect48Binding::takeWorldMatrix()
{
    if (mesh)
        worldMatrix = mesh->getWorldMatrix();
}

Vector Effect48Binding::turnedAxisY(const Matrix& m)
{
    Vector axis(0.0f, 1.0f, 0.0f);
    axis.transformDirection(m);
    return axis;
}
