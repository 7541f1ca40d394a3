#pragma once

#include "core/Object.h"

class Matrix;

// Three floats; points and directions, transformed as row vectors (v' = v x M).
class Vector : public Object {
public:
    Vector() = default;
    Vector(float x, float y, float z) : x(x), y(y), z(z) {}

    void set(float nx, float ny, float nz) { x = nx, y = ny, z = nz; }
    void set(const Vector& v) { x = v.x, y = v.y, z = v.z; }
    float getX() const { return x; }
    float getY() const { return y; }
    float getZ() const { return z; }
    void setX(float v) { x = v; }
    void setY(float v) { y = v; }
    void setZ(float v) { z = v; }

    float length() const;
    float lengthSquared() const { return x * x + y * y + z * z; }
    float dot(const Vector& v) const { return x * v.x + y * v.y + z * v.z; }
    // A vector shorter than 1e-7 becomes (0, 1, 0).
    void normalize();
    Vector getNormalized() const;

    void add(const Vector& v) { x += v.x, y += v.y, z += v.z; }
    void sub(const Vector& v) { x -= v.x, y -= v.y, z -= v.z; }
    void scale(float f) { x *= f, y *= f, z *= f; }
    void multiply(const Vector& v) { x *= v.x, y *= v.y, z *= v.z; }
    // This = a x b.
    void cross(const Vector& a, const Vector& b);

    Vector operator+(const Vector& v) const { return Vector(x + v.x, y + v.y, z + v.z); }
    Vector operator-(const Vector& v) const { return Vector(x - v.x, y - v.y, z - v.z); }
    Vector operator*(float f) const { return Vector(x * f, y * f, z * f); }

    // In place; each returns this vector. Point: (x, y, z, 1) x M without division.
    // Direction: the upper-left 3 x 3 only. Coord: (x, y, z, 1) x M divided by w, with w
    // below 1e-7 (negative included) taken as 1e-7.
    Vector& transformPoint(const Matrix& m);
    Vector& transformDirection(const Matrix& m);
    Vector& transformCoord(const Matrix& m);

    // Distance from this point to the nearest point of triangle a, b, c.
    float distanceToTriangle(const Vector& a, const Vector& b, const Vector& c) const;

    // Record: x, y, z as three floats.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
