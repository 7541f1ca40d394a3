/*
 * Builds a rotation matrix from an axis and an angle, fits plane coefficients to three points, and
 * writes and reads the four components as raw floats.
 */
#include "core/Quaternion.h"

#include "core/Matrix.h"
#include "core/wFile.h"

#include <cmath>

float Quaternion::normalizingFactor(float lengthSquared)
{
    // Lengths that are already unit skip the square root. Near-zero lengths give 0, so the vector
    // collapses to zero instead of being divided by a tiny length.
    if (std::fabs(lengthSquared - 1.0f) <= 1e-5f)
        return 1.0f;
    if (lengthSquared <= 1e-10f)
        return 0.0f;
    return 1.0f / std::sqrt(lengthSquared);
}

Matrix Quaternion::getMatrix() const
{
    Vector n(x, y, z);
    n.scale(normalizingFactor(n.lengthSquared()));
    // Axis-angle rotation with t = 1 - cos w; a collapsed axis leaves only cos w on the diagonal.
    float c = std::cos(w), s = std::sin(w), t = 1.0f - c;
    Matrix r;
    r.m[0][0] = t * n.x * n.x + c;
    r.m[0][1] = t * n.x * n.y + s * n.z;
    r.m[0][2] = t * n.x * n.z - s * n.y;
    r.m[1][0] = t * n.x * n.y - s * n.z;
    r.m[1][1] = t * n.y * n.y + c;
    r.m[1][2] = t * n.y * n.z + s * n.x;
    r.m[2][0] = t * n.x * n.z + s * n.y;
    r.m[2][1] = t * n.y * n.z - s * n.x;
    r.m[2][2] = t * n.z * n.z + c;
    return r;
}

void Quaternion::setPlane(const Vector& p1, const Vector& p2, const Vector& p3)
{
    Vector n;
    // Collinear or repeated points give a zero cross product; the factor 0 keeps n zero, so d
    // becomes 0 as well.
    n.cross(p1 - p2, p1 - p3);
    n.scale(normalizingFactor(n.lengthSquared()));
    set(n.x, n.y, n.z, -n.dot(p1));
}

void Quaternion::serialize(wFile* file)
{
    // Each component is four bytes in memory order, so the record follows the machine's float
    // layout.
    file->write(&x, 4);
    file->write(&y, 4);
    file->write(&z, 4);
    file->write(&w, 4);
}

void Quaternion::import(wFile* file)
{
    file->read(&x, 4);
    file->read(&y, 4);
    file->read(&z, 4);
    file->read(&w, 4);
}
