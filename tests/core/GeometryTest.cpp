/*
 * Tests vectors, matrices, quaternions, frustum projections and colour packing against values
 * worked out by hand. The anonymous-namespace helpers compare results within a tolerance and name
 * the failing element. The checks assume row vectors: a point multiplies a matrix on the left, so
 * translation sits in the fourth row and A * B applies A first. Each test builds its inputs,
 * applies one operation and compares the result.
 */
#include "core/Color.h"
#include "core/Frustum.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/String.h"
#include "core/Vector.h"

#include "tests/support/DebugCapture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
// A float value, so sin and cos of kPi / 2 come out near 0 rather than exactly 0; the tolerances
// in the helpers absorb this.
const float kPi = 3.14159265358979f;

// Each component is checked on its own, so a failure names the axis that drifted; the default 1e-5
// covers the rounding of the quarter-turn rotations.
void expectVector(const Vector& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// Expected matrices are written out element by element, rows first.
void expectMatrix(const Matrix& m, const float (&expected)[16], float tolerance)
{
    // Element i is row i / 4, column i % 4; for example i = 13 is m[3][1], the y translation in
    // row-vector layout.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i / 4][i % 4], expected[i], tolerance) << "m" << i / 4 << i % 4;
}

// Clip-space (x, y, depth) of a camera-space point under a projection.
Vector project(const Matrix& projection, const Vector& p)
{
    // transformCoord divides by the resulting w, so for a perspective matrix whose m[2][3] is 1, w
    // equals the camera-space z.
    return Vector(p).transformCoord(projection);
}
} // namespace

TEST(VectorTest, NormalizeAndCross)
{
    Vector zero;
    zero.normalize();
    // Normalising the zero vector gives (0, 1, 0) instead of dividing by a zero length.
    expectVector(zero, 0, 1, 0);
    expectVector(Vector(0, 3, 4).getNormalized(), 0, 0.6f, 0.8f);
    Vector c;
    c.cross(Vector(1, 0, 0), Vector(0, 1, 0)); // left-handed basis: x cross y = z
    expectVector(c, 0, 0, 1);
    // 1 + 4 + 4 = 9, whose root is 3.
    EXPECT_FLOAT_EQ(Vector(1, 2, 2).length(), 3.0f);
}

TEST(VectorTest, TransformsUseRowVectors)
{
    // A Matrix built from a Vector is a pure translation: transformPoint adds it and
    // transformDirection leaves it out.
    Matrix translation(Vector(10, 0, 0));
    expectVector(Vector(1, 2, 3).transformPoint(translation), 11, 2, 3);
    expectVector(Vector(1, 2, 3).transformDirection(translation), 1, 2, 3);

    Matrix rz;
    rz.rotationZ(kPi / 2);
    // Each quarter turn carries one axis onto the next (x to y about z, y to z about x, z to x
    // about y), which pins down the sign of every rotation.
    expectVector(Vector(1, 0, 0).transformPoint(rz), 0, 1, 0);
    Matrix rx;
    rx.rotationX(kPi / 2);
    expectVector(Vector(0, 1, 0).transformPoint(rx), 0, 0, 1);
    Matrix ry;
    ry.rotationY(kPi / 2);
    expectVector(Vector(0, 0, 1).transformPoint(ry), 1, 0, 0);

    // A w that is zero or negative is replaced by 1e-7 rather than dividing by it.
    Matrix flat(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0);
    // The last column of flat is all zero, so w is 0 for any input; after the replacement, x =
    // 1e-7 / 1e-7 = 1.
    expectVector(Vector(1e-7f, 0, 0).transformCoord(flat), 1, 0, 0);
}

TEST(VectorTest, DistanceToTriangleRegions)
{
    // A right triangle in the z = 0 plane with legs of 4; the cases visit each region around it.
    // For example, (4, 4, 0) lies off edge bc (x + y = 4) by |8 - 4| / sqrt(2) = sqrt(8), and (0,
    // 9, 12) is nearest c with offset (0, 5, 12), giving 13.
    Vector a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    struct Case {
        Vector p;
        float distance;
    } cases[] = {
        {Vector(1, 1, 3), 3.0f},                            // above the interior
        {Vector(-3, -4, 0), 5.0f},                          // beyond corner a
        {Vector(7, -4, 0), 5.0f},                           // beyond corner b
        {Vector(2, -3, 0), 3.0f},                           // beyond edge ab
        {Vector(-2, 2, 0), 2.0f},                           // beyond edge ac
        {Vector(4, 4, 0), std::sqrt(8.0f)},                 // beyond edge bc
        {Vector(0, 9, 12), std::sqrt(25.0f + 144.0f)},      // above, beyond corner c
    };
    for (const Case& t : cases)
        EXPECT_NEAR(t.p.distanceToTriangle(a, b, c), t.distance, 1e-4f) << t.p.x << "," << t.p.y << "," << t.p.z;
    // A collapsed triangle is a segment.
    EXPECT_NEAR(Vector(2, 3, 0).distanceToTriangle(a, b, b), 3.0f, 1e-5f);
}

TEST(MatrixTest, InvertAndMultiply)
{
    Matrix t(Vector(1, 2, 3));
    Matrix inverse(t);
    inverse.invert();
    // A translation's inverse is the opposite translation.
    EXPECT_TRUE(inverse.equals(Matrix(Vector(-1, -2, -3))));

    // The second row is all zero, so the determinant is 0 and invert must leave the matrix as it
    // was.
    Matrix singular(1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3);
    Matrix kept(singular);
    singular.invert();
    EXPECT_TRUE(singular.equals(kept));

    Matrix general(2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, -2, 1, 1);
    Matrix g(general);
    g.invert();
    // The lambda runs only when the exact comparison fails; it then checks each element against
    // the identity (i % 5 == 0 selects the diagonal) and returns true, so any failure is reported
    // by the inner EXPECT_NEAR.
    EXPECT_TRUE(general.multiply(g).equals(Matrix()) || [&] {
        Matrix p = general * g;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(p.m[i / 4][i % 4], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f);
        return true;
    }());
    // The inverse itself, worked out by hand (determinant 25).
    expectMatrix(g,
                 {12 / 25.0f, 1 / 25.0f, -3 / 25.0f, 0, -4 / 25.0f, 8 / 25.0f, 1 / 25.0f, 0, 1 / 25.0f, -2 / 25.0f,
                  6 / 25.0f, 0, -69 / 25.0f, 13 / 25.0f, 11 / 25.0f, 1},
                 1e-5f);

    // A x B applies A first.
    Matrix rz;
    rz.rotationZ(kPi / 2);
    Matrix rzThenMove = rz * Matrix(Vector(5, 0, 0));
    // (1, 0, 0) is first turned to (0, 1, 0), then moved by 5 to (5, 1, 0).
    expectVector(Vector(1, 0, 0).transformPoint(rzThenMove), 5, 1, 0);
    Matrix self(rz);
    // Multiplying a matrix by itself in place must still give the half turn, which sends (1, 0, 0)
    // to (-1, 0, 0).
    self *= self;
    expectVector(Vector(1, 0, 0).transformPoint(self), -1, 0, 0);
}

TEST(MatrixTest, ScaleAndRotationParts)
{
    Matrix a(Vector(1, 2, 3));
    a.scaleLocal(2);
    // scaleLocal scales only the 3 x 3 part, so the translation stays (1, 2, 3); scaleGlobal below
    // also scales it, to (2, 4, 6).
    expectMatrix(a, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}, 0);
    Matrix b(Vector(1, 2, 3));
    b.scaleGlobal(2);
    expectMatrix(b, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1}, 0);
    Matrix rz;
    rz.rotationZ(kPi / 2);
    Matrix c(Vector(7, 8, 9));
    // setRotation replaces the 3 x 3 part and keeps the translation.
    c.setRotation(rz);
    expectVector(c.getTranslation(), 7, 8, 9);
    expectVector(Vector(1, 0, 0).transformDirection(c), 0, 1, 0);
}

TEST(MatrixTest, LookAtReturnsThePlacement)
{
    Matrix m;
    m.lookAt(Vector(0, 0, -5), Vector(0, 0, 0), Vector(0, 1, 0));
    // Looking along +z with y up needs no rotation, so the result is only the move to the eye: the
    // camera's placement, not its inverse.
    EXPECT_TRUE(m.equals(Matrix(Vector(0, 0, -5))));

    // Off-axis: the local z axis points at the target, the fourth row is the eye.
    Matrix p;
    p.lookAt(Vector(3, 0, 0), Vector(3, 0, 4), Vector(0, 1, 0));
    expectVector(Vector(0, 0, 1).transformDirection(p), 0, 0, 1);
    p.lookAt(Vector(1, 2, 3), Vector(1, 2, 3) + Vector(1, 0, 0), Vector(0, 1, 0));
    expectVector(Vector(0, 0, 1).transformDirection(p), 1, 0, 0);
    expectVector(p.getTranslation(), 1, 2, 3);
}

TEST(MatrixTest, ReflectionAndPlanes)
{
    // The plane y = 1 given unnormalised as (0, 2, 0, -2).
    Matrix r;
    r.setReflection(Quaternion(0, 2, 0, -2));
    // Reflecting in y = 1 sends y = 5 to 2 * 1 - 5 = -3; the unnormalised plane gives the same
    // result.
    expectVector(Vector(3, 5, 1).transformPoint(r), 3, -3, 1);
    Matrix zero;
    zero.setReflection(Quaternion(0, 0, 0, 5));
    // A plane with a zero normal gives the identity.
    EXPECT_TRUE(zero.equals(Matrix()));

    Quaternion plane;
    // All three points have y = 1, so the normal is ±y and n.y + w must vanish there.
    plane.setPlane(Vector(0, 1, 0), Vector(1, 1, 0), Vector(0, 1, 1));
    Vector n = plane.getAxis();
    EXPECT_NEAR(n.x, 0.0f, 1e-6f);
    EXPECT_NEAR(n.z, 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(n.y), 1.0f, 1e-6f);
    EXPECT_NEAR(n.y * 1.0f + plane.w, 0.0f, 1e-6f); // the points lie on it

    Quaternion q(0, 0, 2, kPi / 2); // axis needs normalising
    Matrix rz;
    rz.rotationZ(kPi / 2);
    // The axis (0, 0, 2) is normalised before use, so angle kPi / 2 about it must match rotationZ.
    Matrix fromAxis = q.getMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(fromAxis.m[i / 4][i % 4], rz.m[i / 4][i % 4], 1e-6f);
    EXPECT_TRUE(Quaternion().getMatrix().equals(Matrix()));
}

TEST(ProjectionTest, PerspectiveWorkedExample)
{
    Frustum f(-0.15f, -0.15f, 0.15f, 0.15f, 0.25f, 5500.0f, false);
    Matrix p;
    p.setProjection(f, 0.75f);
    // q = far / (far - near); the near point gives depth (0.25q - 0.25q) / 0.25 = 0, and the far
    // one gives q * 5499.75 / 5500 = 1.
    const float q = 5500.0f / 5499.75f;
    expectMatrix(p, {0.5f / 0.3f, 0, 0, 0, 0, 0.5f / (0.3f * 0.75f), 0, 0, 0, 0, q, 1, 0, 0, -0.25f * q, 0}, 1e-5f);
    // Depth runs 0 at near to 1 at far.
    EXPECT_NEAR(project(p, Vector(0, 0, 0.25f)).z, 0.0f, 1e-5f);
    EXPECT_NEAR(project(p, Vector(0, 0, 5500.0f)).z, 1.0f, 1e-5f);

    // Without useAspect the aspect argument is ignored.
    Matrix same;
    f.setUseAspect(false);
    same.setProjection(f, 0.75f);
    // m[1][1] then equals m[0][0], 0.5 / 0.3, with no division by 0.75.
    EXPECT_NEAR(same.m[1][1], 0.5f / 0.3f, 1e-5f);
}

TEST(ProjectionTest, VerticalExtentIsRecentred)
{
    Matrix offCentre, centred;
    offCentre.setProjection(Frustum(-1, 0, 1, 2, 1, 100, false), 1.0f);
    centred.setProjection(Frustum(-1, -1, 1, 1, 1, 100, false), 1.0f);
    // Only the height of the vertical extent matters: 0..2 builds the same matrix as -1..1.
    EXPECT_TRUE(offCentre.equals(centred));
    // The horizontal extent stays off-centre.
    Matrix shifted;
    shifted.setProjection(Frustum(0, -1, 2, 1, 1, 100, false), 1.0f);
    // The horizontal centre (0 + 2) / 2 = 1 over the half-width 1 appears here as -1.
    EXPECT_NEAR(shifted.m[2][0], -1.0f, 1e-6f);
}

TEST(ProjectionTest, OrthographicQuadCoversTheTarget)
{
    Frustum f(-1, -1, 1, 1, 1, 1000, true);
    f.setUseAspect(false);
    Matrix p;
    p.setProjection(f, 0.75f);
    EXPECT_NEAR(p.m[0][0], 2.003f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 2.003f, 1e-6f);
    EXPECT_NEAR(p.m[3][2], 1.0f / 999.0f, 1e-9f);
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& c : corners) {
        Vector clip = project(p, Vector(c[0], c[1], 0));
        // 2.003 * 0.5 = 1.0015, so the unit quad reaches just past the ±1 clip edges on every
        // side.
        EXPECT_NEAR(std::fabs(clip.x), 1.0015f, 1e-5f);
        EXPECT_NEAR(std::fabs(clip.y), 1.0015f, 1e-5f);
        // The corners sit at z 0, so their depth comes from the constant term 1 / 999.
        EXPECT_GT(clip.z, 0.0f); // inside the depth range
        EXPECT_LT(clip.z, 1.0f);
    }
}

TEST(ProjectionTest, FovSetsSymmetricExtent)
{
    Frustum f(-1, -1, 1, 1, 2, 100, false);
    f.setFov(kPi / 2);
    // With near 2, a right-angle field of view gives a half extent of 2 * tan(kPi / 4) = 2 on each
    // side; setFov also turns the aspect on.
    EXPECT_NEAR(f.right, 2.0f, 1e-5f);
    EXPECT_NEAR(f.top, 2.0f, 1e-5f);
    EXPECT_NEAR(f.left, -2.0f, 1e-5f);
    EXPECT_NEAR(f.bottom, -2.0f, 1e-5f);
    EXPECT_TRUE(f.getUseAspect());
}

TEST(ColorTest, PackingAndClamp)
{
    // a << 24 | r << 16 | g << 8 | b, each channel truncated from value * 255.
    EXPECT_EQ(Color(1, 0.5f, 0, 1).getARGB(), 0xFFFF7F00u);
    EXPECT_EQ(Color(0.5f, 0, 0, 1).getARGB(), 0xFF7F0000u);
    EXPECT_EQ(Color(0, 0, 0.999f, 0.25f).getARGB(), 0x3F0000FEu);
    Color bright(2, 0, 0, 1);
    bright.clamp();
    EXPECT_EQ(bright.getARGB(), 0xFFFF0000u);
    Color low(-1, 0.25f, 1.5f, 0);
    low.clamp();
    EXPECT_EQ(low.r, 0.0f);
    EXPECT_EQ(low.b, 1.0f);
    EXPECT_EQ(low.getARGB(), 0x00003FFFu);
}

TEST(ColorTest, ChannelsOutsideTheRangePackAsTheirNearestEnd)
{
    // Unclamped colours reach the packing from fades and fog settings: no channel may spill
    // into its neighbour, and NaN must not be converted at all.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        std::uint32_t packed; // the channel's byte
    } cases[] = {
        {nan, 0x00}, {-nan, 0x00}, {-0.5f, 0x00}, {-1e30f, 0x00}, {-inf, 0x00},  {1.0f, 0xFF},
        {1.5f, 0xFF}, {2.0f, 0xFF}, {1e30f, 0xFF}, {inf, 0xFF},    {0.999f, 0xFE}, {1e-30f, 0x00},
    };
    for (const Case& c : cases) {
        // The same value in each channel in turn, the others at a distinct in-range value.
        for (int channel = 0; channel < 4; ++channel) {
            // 0.25 packs to 0x3F, so the untouched channels form 0x3F3F3F3F.
            float v[4] = {0.25f, 0.25f, 0.25f, 0.25f}; // r, g, b, a
            v[channel] = c.value;
            const int shift[4] = {16, 8, 0, 24};
            // The tested channel's byte is cleared and the expected byte put in; for infinity in
            // alpha this gives 0xFF3F3F3F.
            const std::uint32_t expected = (0x3F3F3F3Fu & ~(0xFFu << shift[channel])) |
                                           (c.packed << shift[channel]);
            EXPECT_EQ(Color(v[0], v[1], v[2], v[3]).getARGB(), expected) << c.value << " in channel " << channel;
        }
    }
}

TEST(MatrixTest, DebugOutputLinesAreColumns)
{
    // capture collects the debug output lines written while it is in scope.
    DebugCapture capture;
    Matrix m(Vector(1.5f, -2, 3));
    // Each line lists column c over rows 0 to 3, so the translation shows up as the last value of
    // the first three lines.
    m.debugOutput("camera");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "Matrix:camera",
                                   "m[0 - 3][0]:1.0000,0.0000,0.0000,1.5000",
                                   "m[0 - 3][1]:0.0000,1.0000,0.0000,-2.0000",
                                   "m[0 - 3][2]:0.0000,0.0000,1.0000,3.0000",
                                   "m[0 - 3][3]:0.0000,0.0000,0.0000,1.0000",
                               }));
}
