#include "core/IniFile.h"
#include "modes/OrbitCamera.h"
#include "tests/support/MatrixCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

OrbitCamera::Scales scales(float x, float y, float z)
{
    OrbitCamera::Scales s;
    s.x = x;
    s.y = y;
    s.z = z;
    return s;
}

// Row-vector transform of a point (translation in row 3).
Vector place(const Matrix& m, const Vector& p)
{
    Vector v = p;
    v.transformPoint(m);
    return v;
}


} // namespace

// Each drag is an absolute function of the travel since it began, with the scales of the
// moment: the left drag zooms (floored), the right drag spins, no button orbits.
TEST(OrbitCamera, DragsFollowTheTravelSinceTheyBegan)
{
    struct Row {
        const char* what;
        float startX, startY;   // mouse at the press
        float endX, endY;       // mouse at the step
        bool left, right;
        OrbitCamera::Scales scales;
        float distance, spinY, spinX, orbitY, orbitX;
    };
    const Row rows[] = {
        {"left drag down 0.2 at scale 2", 0.5f, 0.5f, 0.5f, 0.7f, true, false, scales(1, 1, 2), 1.4f, 0, 0, 0, 0},
        {"long left drag up is floored", 0.5f, 0.9f, 0.5f, 0.0f, true, false, scales(1, 1, 5), 1e-7f, 0, 0, 0, 0},
        {"right drag by (0.1, 0.2)", 0.3f, 0.3f, 0.4f, 0.5f, false, true, scales(1, 1, 1), 1.0f, 0.1f, 0.2f, 0, 0},
        {"right drag at other scales", 0.3f, 0.3f, 0.4f, 0.5f, false, true, scales(2, -3, 1), 1.0f, 0.2f, -0.6f, 0, 0},
        {"both buttons: zoom and spin, orbit stays", 0.2f, 0.2f, 0.4f, 0.6f, true, true, scales(1, 1, 1), 1.4f, 0.2f,
         0.4f, 0, 0},
        {"a missing zoom scale freezes the zoom", 0.5f, 0.5f, 0.5f, 0.9f, true, false, scales(1, 1, 0), 1.0f, 0, 0, 0,
         0},
        {"no button: the orbit follows the mouse", 0.0f, 0.0f, 0.25f, 0.5f, false, false, scales(2, 1, 1), 1.0f, 0, 0,
         0.5f, 0.5f},
        {"no button, missing scales: frozen", 0.0f, 0.0f, 0.25f, 0.5f, false, false, scales(0, 0, 0), 1.0f, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OrbitCamera camera;
        camera.onMouseMove(row.startX, row.startY);
        if (row.left)
            camera.onLeftButton(false);
        if (row.right)
            camera.onRightButton(false);
        camera.onMouseMove(row.endX, row.endY);
        camera.step(row.scales);
        // Steps without a move change nothing: nothing builds up per frame.
        camera.step(row.scales);
        EXPECT_NEAR(camera.distance, row.distance, 1e-6f);
        EXPECT_NEAR(camera.spinY, row.spinY, 1e-6f);
        EXPECT_NEAR(camera.spinX, row.spinX, 1e-6f);
        EXPECT_NEAR(camera.orbitAngleY, row.orbitY, 1e-6f);
        EXPECT_NEAR(camera.orbitAngleX, row.orbitX, 1e-6f);
    }
}

// Releasing a button re-bases the free turn: the next move goes on from the angles of the
// release without a jump, however far the mouse travelled during the drag.
TEST(OrbitCamera, ReleaseRebasesTheOrbitWithoutAJump)
{
    const OrbitCamera::Scales s = scales(1, 1, 1);
    for (int button = 0; button < 2; ++button) {
        SCOPED_TRACE(button == 0 ? "left" : "right");
        OrbitCamera camera;
        camera.onMouseMove(0.1f, 0.2f);
        camera.step(s);
        EXPECT_FLOAT_EQ(camera.orbitAngleY, 0.1f);
        EXPECT_FLOAT_EQ(camera.orbitAngleX, 0.2f);
        button == 0 ? camera.onLeftButton(false) : camera.onRightButton(false);
        camera.onMouseMove(0.8f, 0.9f);
        camera.step(s);
        EXPECT_FLOAT_EQ(camera.orbitAngleY, 0.1f);
        button == 0 ? camera.onLeftButton(true) : camera.onRightButton(true);
        camera.step(s);
        EXPECT_FLOAT_EQ(camera.orbitAngleY, 0.1f);
        EXPECT_FLOAT_EQ(camera.orbitAngleX, 0.2f);
        camera.onMouseMove(0.85f, 0.8f);
        camera.step(s);
        EXPECT_NEAR(camera.orbitAngleY, 0.15f, 1e-6f);
        EXPECT_NEAR(camera.orbitAngleX, 0.1f, 1e-6f);
    }
}

// A second drag starts from where the first left the distance and the spin.
TEST(OrbitCamera, SecondDragStartsFromTheFirstOnesResult)
{
    const OrbitCamera::Scales s = scales(1, 1, 1);
    OrbitCamera camera;
    camera.onMouseMove(0.5f, 0.5f);
    camera.onLeftButton(false);
    camera.onMouseMove(0.5f, 0.8f);
    camera.step(s);
    camera.onLeftButton(true);
    camera.onMouseMove(0.5f, 0.1f);
    camera.onLeftButton(false);
    camera.onMouseMove(0.5f, 0.2f);
    camera.step(s);
    EXPECT_NEAR(camera.distance, 1.4f, 1e-6f);

    camera.onLeftButton(true);
    camera.onRightButton(false);
    camera.onMouseMove(0.7f, 0.2f);
    camera.step(s);
    camera.onRightButton(true);
    camera.onRightButton(false);
    camera.onMouseMove(0.8f, 0.2f);
    camera.step(s);
    EXPECT_NEAR(camera.spinY, 0.3f, 1e-6f);
}

// The scales come from the store as it is at each step: an edit acts at the next one.
TEST(OrbitCamera, ScalesAreReadFromTheStoreAtEachStep)
{
    const std::string first = "mouseScaleX 1.0\nmouseScaleY 1.0\nmouseScaleZ 2.0\n";
    demoConfig.clear();
    demoConfig.parseText(first.c_str(), int(first.size()));
    OrbitCamera camera;
    camera.onMouseMove(0.5f, 0.5f);
    camera.onLeftButton(false);
    camera.onMouseMove(0.5f, 0.6f);
    camera.step(OrbitCamera::Scales::fromConfig());
    EXPECT_NEAR(camera.distance, 1.2f, 1e-6f);

    const std::string second = "mouseScaleX 1.0\nmouseScaleY 1.0\nmouseScaleZ 4.0\n";
    demoConfig.clear();
    demoConfig.parseText(second.c_str(), int(second.size()));
    camera.step(OrbitCamera::Scales::fromConfig());
    EXPECT_NEAR(camera.distance, 1.4f, 1e-6f);

    // Without the key the zoom stands still where the start put it.
    demoConfig.clear();
    camera.onMouseMove(0.5f, 0.9f);
    camera.step(OrbitCamera::Scales::fromConfig());
    EXPECT_NEAR(camera.distance, 1.0f, 1e-6f);
    demoConfig.clear();
}

// The view is the inverse of the orbit (Ry x Rx, pushed reach along z) moved to the centre:
// the centre lies reach straight ahead of the camera at any angles.
TEST(OrbitCamera, ViewLooksAtTheCentreFromReachAway)
{
    struct Row {
        float y, x, reach;
        Vector centre;
    };
    const Row rows[] = {
        {0.0f, 0.0f, 10.0f, Vector(0, 0, 0)},
        {0.7f, 0.0f, 100.0f, Vector(0, 0, 0)},
        {-1.2f, 0.4f, 2.5f, Vector(1, -2, 3)},
        {3.0f, -1.0f, 1e-7f, Vector(0.5f, 0.5f, 0.5f)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reach);
        OrbitCamera camera;
        camera.orbitAngleY = row.y;
        camera.orbitAngleX = row.x;
        Matrix ry, rx;
        ry.rotationY(row.y);
        rx.rotationX(row.x);
        Matrix expected = ry * rx;
        expected.setTranslation(0.0f, 0.0f, row.reach);
        EXPECT_TRUE(sameMatrix(camera.orbit(row.reach), expected));

        const Matrix view = camera.view(row.reach, row.centre);
        Matrix inverse = expected;
        inverse.invert();
        inverse.setTranslation(inverse.getTranslation() + row.centre);
        EXPECT_TRUE(sameMatrix(view, inverse));

        // Into the camera's own space (the device view is the inverse of the placement).
        Matrix toEye = view;
        toEye.invert();
        const Vector eye = place(toEye, row.centre);
        EXPECT_NEAR(eye.x, 0.0f, 1e-4f);
        EXPECT_NEAR(eye.y, 0.0f, 1e-4f);
        EXPECT_NEAR(eye.z, row.reach, 1e-4f * std::max(1.0f, row.reach));
    }
}

TEST(OrbitCamera, SpinTurnsAboutYThenX)
{
    OrbitCamera camera;
    camera.spinY = 0.3f;
    camera.spinX = -0.8f;
    Matrix ry, rx;
    ry.rotationY(0.3f);
    rx.rotationX(-0.8f);
    EXPECT_TRUE(sameMatrix(camera.spin(), ry * rx));
}
