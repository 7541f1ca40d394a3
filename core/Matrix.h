#pragma once

#include "core/Object.h"
#include "core/Vector.h"

class Frustum;
class Quaternion;
class String;

// 4 x 4 floats, row by row, used with row vectors: translation in row 3, and A x B
// applies A first. Projections are left-handed with depth 0..1.
class Matrix : public Object {
public:
    Matrix() { setIdentity(); }
    Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
           float m21, float m22, float m23, float m30, float m31, float m32, float m33);
    explicit Matrix(const Vector& translation);

    void setIdentity();
    void setTranslation(const Vector& t) { setTranslation(t.x, t.y, t.z); }
    void setTranslation(float x, float y, float z) { m[3][0] = x, m[3][1] = y, m[3][2] = z; }
    Vector getTranslation() const { return Vector(m[3][0], m[3][1], m[3][2]); }

    // Each replaces the whole matrix by a rotation (radians).
    void rotationX(float angle);
    void rotationY(float angle);
    void rotationZ(float angle);

    void multiplyInPlace(const Matrix& b);
    Matrix& operator*=(const Matrix& b)
    {
        multiplyInPlace(b);
        return *this;
    }
    Matrix multiply(const Matrix& b) const;
    Matrix operator*(const Matrix& b) const { return multiply(b); }

    // A singular matrix (no finite reciprocal determinant) is left unchanged.
    void invert();
    // Upper-left 3 x 3 only.
    void scaleLocal(float f);
    // Columns 0 to 2 of every row, the translation included.
    void scaleGlobal(float f);
    // Copies R's upper-left 3 x 3; row 3 and column 3 stay.
    void setRotation(const Matrix& r);
    bool equals(const Matrix& b) const;

    // The placement of an object at eye whose local z axis points at target (the inverse
    // of the left-handed view matrix), not a view matrix.
    Matrix& lookAt(const Vector& eye, const Vector& target, const Vector& up);
    // Mirror through the plane (a, b, c, d) held in x, y, z, w.
    void setReflection(const Quaternion& plane);
    // Replaces the matrix by the frustum's projection; aspect counts only with useAspect.
    // Left-handed with depth 0..1 (right-handed only for a frustum flagged so).
    void setProjection(const Frustum& f, float aspect);

    // "Matrix:" and the label, then four lines "m[0 - 3][j]:" with column j.
    void debugOutput(const String& label) const;

    // Record: the 16 floats in memory order (64 bytes).
    void serialize(wFile* file) override;
    void import(wFile* file) override;

    float m[4][4];
};
