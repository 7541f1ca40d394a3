/*
 * Vector math on three floats: length and normalising, the cross product, and transforms by a
 * Matrix. The transforms treat the vector as a row multiplied from the left: row 3 adds the
 * translation and column 3 gives the projective w. distanceToTriangle finds the triangle's closest
 * point by the region the unconstrained minimum falls in, and measures to the three edge segments
 * when the triangle is degenerate. serialize and import move x, y, z as three 4-byte floats in
 * that order, 12 bytes a vector.
 */
#include "core/Vector.h"

#include "core/Matrix.h"
#include "core/wFile.h"

#include <cmath>

float Vector::length() const
{
    return std::sqrt(lengthSquared());
}

void Vector::normalize()
{
    float l = length();
    // A length under 1e-7 yields the y axis (0, 1, 0) rather than a division by almost zero.
    if (l < 1e-7f) {
        set(0.0f, 1.0f, 0.0f);
        return;
    }
    x /= l;
    y /= l;
    z /= l;
}

Vector Vector::getNormalized() const
{
    Vector v(*this);
    v.normalize();
    return v;
}

// set receives all three components already computed, so a or b may be this vector itself.
void Vector::cross(const Vector& a, const Vector& b)
{
    set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

Vector& Vector::transformPoint(const Matrix& m)
{
    set(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
        x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
        x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]);
    return *this;
}

Vector& Vector::transformDirection(const Matrix& m)
{
    set(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0],
        x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1],
        x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2]);
    return *this;
}

Vector& Vector::transformCoord(const Matrix& m)
{
    // w comes from x, y, z before transformPoint overwrites them, so this line must stay first;
    // any w below 1e-7, negatives included, becomes 1e-7.
    float w = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
    if (w < 1e-7f)
        w = 1e-7f;
    transformPoint(m);
    scale(1.0f / w);
    return *this;
}

namespace {
// Squared distance from p to the segment a..b.
float segmentDistanceSquared(const Vector& p, const Vector& a, const Vector& b)
{
    Vector ab = b - a;
    float l = ab.lengthSquared();
    // A zero-length segment gives t = 0, the distance to a. Example: p (1,1,0), a origin, b
    // (2,0,0): l = 4, t = 2/4 = 0.5, closest (1,0,0), result 1.
    float t = l > 0.0f ? (p - a).dot(ab) / l : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return (p - (a + ab * t)).lengthSquared();
}
} // namespace

float Vector::distanceToTriangle(const Vector& a, const Vector& b, const Vector& c) const
{
    // Closest point a + s*e0 + t*e1, decided by which of the seven regions around the
    // triangle the unconstrained minimum (s, t) falls in.
    Vector e0 = b - a;
    Vector e1 = c - a;
    Vector diff = a - *this;
    float a00 = e0.dot(e0), a01 = e0.dot(e1), a11 = e1.dot(e1);
    float b0 = diff.dot(e0), b1 = diff.dot(e1);
    float det = std::fabs(a00 * a11 - a01 * a01);
    // The negated test also sends a NaN determinant down the segment path.
    if (!(det > 0.0f)) {
        // Degenerate triangle: a segment or a point.
        float d = segmentDistanceSquared(*this, a, b);
        float d1 = segmentDistanceSquared(*this, b, c);
        float d2 = segmentDistanceSquared(*this, c, a);
        d = d1 < d ? d1 : d;
        d = d2 < d ? d2 : d;
        return std::sqrt(std::fabs(d));
    }
    // s and t are the minimum's coordinates multiplied by det, so the region tests compare them
    // with 0 and det without dividing; only region 0 divides by det afterwards.
    float s = a01 * b1 - a11 * b0;
    float t = a01 * b0 - a00 * b1;

    // Minimum of the edge s = 0 (t free in 0..1) and of the edge t = 0.
    auto edgeT = [&]() { return b1 >= 0.0f ? 0.0f : (-b1 >= a11 ? 1.0f : -b1 / a11); };
    auto edgeS = [&]() { return b0 >= 0.0f ? 0.0f : (-b0 >= a00 ? 1.0f : -b0 / a00); };

    if (s + t <= det) {
        if (s < 0.0f) {
            if (t < 0.0f && b0 < 0.0f) { // region 4, towards edge t = 0
                t = 0.0f;
                s = edgeS();
            } else { // regions 3 and 4
                s = 0.0f;
                t = edgeT();
            }
        } else if (t < 0.0f) { // region 5
            t = 0.0f;
            s = edgeS();
        } else { // region 0: inside
            s /= det;
            t /= det;
        }
    } else {
        // Regions 1, 2 and 6 lie beyond the edge s + t = 1; denom is that edge's squared length,
        // the same as |e1 - e0|².
        float denom = a00 - 2.0f * a01 + a11;
        if (s < 0.0f) { // region 2
            float tmp0 = a01 + b0, tmp1 = a11 + b1;
            if (tmp1 > tmp0) {
                float numer = tmp1 - tmp0;
                s = numer >= denom ? 1.0f : numer / denom;
                t = 1.0f - s;
            } else {
                s = 0.0f;
                t = tmp1 <= 0.0f ? 1.0f : (b1 >= 0.0f ? 0.0f : -b1 / a11);
            }
        } else if (t < 0.0f) { // region 6
            float tmp0 = a01 + b1, tmp1 = a00 + b0;
            if (tmp1 > tmp0) {
                float numer = tmp1 - tmp0;
                t = numer >= denom ? 1.0f : numer / denom;
                s = 1.0f - t;
            } else {
                t = 0.0f;
                s = tmp1 <= 0.0f ? 1.0f : (b0 >= 0.0f ? 0.0f : -b0 / a00);
            }
        } else { // region 1
            float numer = a11 + b1 - a01 - b0;
            if (numer <= 0.0f) {
                s = 0.0f;
            } else {
                s = numer >= denom ? 1.0f : numer / denom;
            }
            t = 1.0f - s;
        }
    }
    Vector closest = a + e0 * s + e1 * t;
    return std::sqrt(std::fabs((*this - closest).lengthSquared()));
}

void Vector::serialize(wFile* file)
{
    // import reads the same order, so the two must change together.
    file->write(&x, 4);
    file->write(&y, 4);
    file->write(&z, 4);
}

void Vector::import(wFile* file)
{
    file->read(&x, 4);
    file->read(&y, 4);
    file->read(&z, 4);
}
