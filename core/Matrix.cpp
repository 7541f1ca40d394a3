/*
 * Implements the engine's 4 x 4 row-vector matrix with builders, products, an in-place inverse,
 * partial scalings and a 64-byte binary record. The rotation, reflection, projection and lookAt
 * builders overwrite the whole matrix. A translation set before one of them is therefore lost. In
 * each product the left operand is applied first.
 */
#include "core/Matrix.h"

#include "core/Debug.h"
#include "core/Frustum.h"
#include "core/Quaternion.h"
#include "core/String.h"
#include "core/wFile.h"

#include <cmath>

Matrix::Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
               float m21, float m22, float m23, float m30, float m31, float m32, float m33)
    : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
{
}

Matrix::Matrix(const Vector& translation)
{
    // This constructor does not delegate to the default one, so m is uninitialised until
    // setIdentity runs.
    setIdentity();
    setTranslation(translation);
}

void Matrix::setIdentity()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

void Matrix::rotationX(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    setIdentity();
    // With row vectors, row 1 is the image of the y axis, here (0, c, s). A positive angle
    // therefore turns y toward z.
    m[1][1] = c;
    m[1][2] = s;
    m[2][1] = -s;
    m[2][2] = c;
}

void Matrix::rotationY(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    setIdentity();
    m[0][0] = c;
    m[0][2] = -s;
    m[2][0] = s;
    m[2][2] = c;
}

void Matrix::rotationZ(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    setIdentity();
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
}

Matrix Matrix::multiply(const Matrix& b) const
{
    Matrix r;
    // Entry (i, j) is row i of this matrix times column j of b. For a row vector v, v x (A x B)
    // therefore applies A and then B.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j] + m[i][3] * b.m[3][j];
    return r;
}

void Matrix::multiplyInPlace(const Matrix& b)
{
    Matrix r = multiply(b); // b may be this matrix
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = r.m[i][j];
}

void Matrix::invert()
{
    // Cofactors by 2 x 2 sub-determinants of the upper and lower row pairs.
    const float(*a)[4] = m;
    float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    // Each upper minor is paired with the lower minor on the complementary columns. For example,
    // s0 (columns 0 and 1) pairs with c5 (columns 2 and 3).
    float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    float inv = 1.0f / det;
    // A zero determinant gives an infinite reciprocal, and a NaN entry gives a NaN one. Either
    // case returns before m is written.
    if (!std::isfinite(inv))
        return;
    // The results go to r first because a aliases m and each entry reads many others.
    float r[4][4];
    r[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * inv;
    r[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * inv;
    r[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * inv;
    r[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * inv;
    r[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * inv;
    r[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * inv;
    r[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * inv;
    r[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * inv;
    r[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * inv;
    r[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * inv;
    r[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * inv;
    r[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * inv;
    r[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * inv;
    r[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * inv;
    r[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * inv;
    r[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * inv;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = r[i][j];
}

void Matrix::scaleLocal(float f)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] *= f;
}

void Matrix::scaleGlobal(float f)
{
    // Scaling the translation row too also scales the position about the origin, whereas
    // scaleLocal keeps the position.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] *= f;
}

void Matrix::setRotation(const Matrix& rotation)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = rotation.m[r][c];
}

bool Matrix::equals(const Matrix& b) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(m[r][c] - b.m[r][c]) > 1e-7f)
                return false;
    return true;
}

Matrix& Matrix::lookAt(const Vector& eye, const Vector& target, const Vector& up)
{
    Vector zAxis = (target - eye).getNormalized();
    Vector xAxis;
    xAxis.cross(up, zAxis);
    xAxis.normalize();
    Vector yAxis;
    yAxis.cross(zAxis, xAxis);
    *this = Matrix(xAxis.x, yAxis.x, zAxis.x, 0.0f,
                   xAxis.y, yAxis.y, zAxis.y, 0.0f,
                   xAxis.z, yAxis.z, zAxis.z, 0.0f,
                   -xAxis.dot(eye), -yAxis.dot(eye), -zAxis.dot(eye), 1.0f);
    // Before inversion, the matrix maps world to camera space, with the axes as columns and
    // -axis·eye in row 3. Inverting it puts the three axes in rows 0 to 2 and eye in row 3.
    invert();
    return *this;
}

void Matrix::setReflection(const Quaternion& plane)
{
    // k comes from the normal's squared length and scales all four plane values alike, so the
    // plane stays the same. The rows give p - 2(p·n + d)n for p = (x, y, z, 1), which is a mirror
    // when n = (a, b, c) has unit length.
    float k = Quaternion::normalizingFactor(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z);
    float a = plane.x * k, b = plane.y * k, c = plane.z * k, d = plane.w * k;
    *this = Matrix(1.0f - 2.0f * a * a, -2.0f * a * b, -2.0f * a * c, 0.0f,
                   -2.0f * b * a, 1.0f - 2.0f * b * b, -2.0f * b * c, 0.0f,
                   -2.0f * c * a, -2.0f * c * b, 1.0f - 2.0f * c * c, 0.0f,
                   -2.0f * d * a, -2.0f * d * b, -2.0f * d * c, 1.0f);
}

void Matrix::setProjection(const Frustum& f, float aspect)
{
    if (!f.useAspect)
        aspect = 1.0f;
    // The vertical extent is re-centred on 0 and scaled by the aspect.
    float h = f.top - f.bottom;
    // Example: top 1, bottom -1 and aspect 0.75 give b = -0.75 and t = 0.75. Left and right are
    // used unchanged.
    float b = -(h / 2.0f) * aspect;
    float t = (h / 2.0f) * aspect;
    float l = f.left, r = f.right, zn = f.near, zf = f.far;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = 0.0f;
    // Right-handed: camera space looks down -z, so the z column changes sign.
    float zSign = f.rightHanded ? -1.0f : 1.0f;
    if (!f.orthographic) {
        m[0][0] = 2.0f * zn / (r - l);
        m[1][1] = 2.0f * zn / (t - b);
        m[2][0] = zSign * (l + r) / (l - r);
        m[2][1] = zSign * (t + b) / (b - t);
        // Check for the left-handed case: at z = zn the depth is zf*zn/(zf - zn) + zn*zf/(zn - zf)
        // = 0 with w = zn. At z = zf it is zf with w = zf, so depth runs from 0 to 1. With zSign =
        // -1, the same holds for z = -zn and z = -zf.
        m[2][2] = zSign * zf / (zf - zn);
        m[2][3] = zSign;
        m[3][2] = zn * zf / (zn - zf);
    } else {
        // The x/y scale of 2.003 and the positive depth offset are what the scenes were
        // built against: quads at the edges must reach past the target's border.
        const float edgeScale = static_cast<float>(2.003);
        m[0][0] = 2.0f / (r - l) * edgeScale;
        m[1][1] = 2.0f / (t - b) * edgeScale;
        m[2][2] = zSign / (zf - zn);
        m[3][0] = (l + r) / (l - r);
        m[3][1] = (t + b) / (b - t);
        m[3][2] = zn / (zf - zn);
        m[3][3] = 1.0f;
    }
}

void Matrix::debugOutput(const String& label) const
{
    ::debugOutput((String("Matrix:") + label).getCString());
    for (int j = 0; j < 4; ++j) {
        // Each line steps i with j fixed, so it prints column j of the row-by-row array.
        String line = String("m[0 - 3][") + j + "]:";
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                line += ',';
            line += String(m[i][j]);
        }
        ::debugOutput(line.getCString());
    }
}

void Matrix::serialize(wFile* file)
{
    // The record is the whole m array: 16 floats of 4 bytes, row by row, in the host's byte order.
    // import reads them back the same way.
    file->write(&m[0][0], 64);
}

void Matrix::import(wFile* file)
{
    file->read(&m[0][0], 64);
}
