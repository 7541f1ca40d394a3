#pragma once

#include "core/Object.h"
#include "core/Vector.h"

class Matrix;

// Two roles only: an axis-angle rotation (axis x, y, z; angle w in radians; identity
// (1, 0, 0, 0)) or plane coefficients (a·x + b·y + c·z + d = 0 in x, y, z, w).
// Never a unit quaternion.
class Quaternion : public Object {
public:
    Quaternion() = default;
    Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    void set(float nx, float ny, float nz, float nw) { x = nx, y = ny, z = nz, w = nw; }
    Vector getAxis() const { return Vector(x, y, z); }

    // Rotation about the axis by w.
    Matrix getMatrix() const;
    // The plane through three points: n = normalised (p1 - p2) x (p1 - p3), d = -(n·p1).
    void setPlane(const Vector& p1, const Vector& p2, const Vector& p3);

    // The factor that normalises a vector of this squared length: 1 when it is within 1e-5
    // of 1 already, 0 when it is 1e-10 or less (the vector collapses), else 1 / length.
    static float normalizingFactor(float lengthSquared);

    // Record: x, y, z, w as four floats.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

    float x = 1.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};
