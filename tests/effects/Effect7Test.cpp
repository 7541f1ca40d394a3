/*
 * Tests Effect7, which releases textured quads (planes) from a shared mesh, moves them in fixed
 * time steps while steering them towards the view, retires them by age and draws them additively.
 * The fixture writes three solid-colour pictures and seeds engineSrand with 7 before each test, so
 * the picture a new plane takes comes from the same sequence every run. The tests work outward
 * from init, to update slicing time into steps, to step releasing, steering and retiring planes,
 * to addPlane's slot reuse, to the render calls and finally the pixels.
 */
#include "core/MathHelpers.h"
#include "effects/Effect7.h"
#include "tests/effects/CubeMapEffectFixture.h"
#include "tests/effects/DrawStates.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// One opaque ARGB colour per picture, in the order portraitA, portraitB, portraitC; the additive
// test takes its expected channels from kPictures[1].
constexpr uint32_t kPictures[3] = {0xFFC04020u, 0xFF20A040u, 0xFF3050C0u};

class Effect7Test : public CubeMapEffectFixture {
protected:
    void SetUp() override
    {
        CubeMapEffectFixture::SetUp();
        writeJpeg("portraitA", 20, 12, kPictures[0]);
        writeJpeg("portraitB", 20, 12, kPictures[1]);
        writeJpeg("portraitC", 20, 12, kPictures[2]);
        // Seeded after the pictures are written and before any test creates planes.
        engineSrand(7);
    }
    // Construction alone leaves the planes without mesh or pictures; init builds the quad and
    // loads the three pictures that every other test uses.
    SmartPtr<Effect7> makePlanes()
    {
        SmartPtr<Effect7> planes = new Effect7(renderer);
        planes->init();
        return planes;
    }
    static float angleBetween(const Vector& a, const Vector& b)
    {
        const float c = a.getNormalized().dot(b.getNormalized());
        // Rounding in the dot product of two unit vectors can land just outside [-1, 1], where
        // acos returns NaN and every comparison with it fails.
        return std::acos(std::max(-1.0f, std::min(1.0f, c)));
    }
};

} // namespace

TEST_F(Effect7Test, InitMakesTheSharedQuadAndLoadsTheThreePictures)
{
    SmartPtr<Effect7> planes = makePlanes();
    EXPECT_EQ(planes->time, 0.0);
    EXPECT_EQ(planes->lastStepTime, 0.0);
    // The step is 1/60 held as a float and then widened, so it is 0.016666668 rather than 1.0 /
    // 60, and the comparison must use the same conversion.
    EXPECT_EQ(planes->stepLength, double(0.016666668f));
    EXPECT_EQ(planes->speed, 3.0f);
    EXPECT_EQ(planes->steering, 0.03f);
    EXPECT_EQ(planes->stepCount, 0);
    EXPECT_EQ(planes->getPlaneCount(), 0);
    Mesh& mesh = *planes->mesh;
    ASSERT_EQ(mesh.getVertexCount(), 4);
    ASSERT_EQ(mesh.getTriangleCount(), 2);
    EXPECT_TRUE(mesh.getMaterial(0).twoSided);
    const float corners[4][2] = {{-100, 60}, {100, 60}, {100, -60}, {-100, -60}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(mesh.vertices[k].x, corners[k][0]);
        EXPECT_EQ(mesh.vertices[k].y, corners[k][1]);
        EXPECT_EQ(mesh.getTextureVertexSet(0)->vertices[k].coords[0], uv[k][0]);
        EXPECT_EQ(mesh.getTextureVertexSet(0)->vertices[k].coords[1], uv[k][1]);
    }
    // The second triangle runs from corner 2 back to corner 0, so the two triangles share the
    // diagonal 0-2.
    EXPECT_EQ(mesh.triangles[1].vertices[0], 2);
    EXPECT_EQ(mesh.triangles[1].vertices[2], 0);
    // Half grey; the pixel test shows a single plane at half its picture's brightness because of
    // this colour.
    EXPECT_EQ(mesh.colors[0].getARGB(), Color(0.5f, 0.5f, 0.5f, 1.0f).getARGB());
    EXPECT_NE(mesh.getMeshDisplay(), nullptr);
    ASSERT_EQ(planes->textures.getSize(), 3);
    EXPECT_EQ(planes->textures[0].get(), textures.getTexture("portraitA").get());
    EXPECT_EQ(planes->textures[2].get(), textures.getTexture("portraitC").get());
}

// Steps of 1/60 s as a float (a hair longer than 1/60): the remainder carries over.
TEST_F(Effect7Test, UpdatesMakeWholeStepsAndCarryTheRemainder)
{
    SmartPtr<Effect7> planes = makePlanes();
    const struct {
        double dt;
        int steps; // in all, after this update
    } updates[] = {{1.0 / 60.0, 0}, {0.05 - 1.0 / 60.0, 2}, {0.001, 3}, {0.0, 3}, {-0.5, 3}, {0.5, 3}, {0.5, 33}};
    for (const auto& u : updates) {
        planes->update(u.dt);
        EXPECT_EQ(planes->stepCount, u.steps) << u.dt;
    }
    // lastStepTime advances by whole steps, so it is 33 steps and not the clock time of 0.551.
    EXPECT_NEAR(planes->lastStepTime, 33 * double(0.016666668f), 1e-9);
    // The first step released the first plane.
    EXPECT_GE(planes->getPlaneCount(), 1);
    // A stopped effect adds no steps even for a full second, and its passes are checked against
    // the stopped expectation {0, false}.
    planes->setRunning(false);
    planes->update(1.0);
    EXPECT_EQ(planes->stepCount, 33);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *planes, {0, false}));
}

// Releases at steps 0, 128, 256; a plane lives until its age exceeds 300, so the first is gone
// after step 300 and its slot is taken again at step 384.
TEST_F(Effect7Test, PlanesAreReleasedEvery128StepsAndTheirSlotsReused)
{
    SmartPtr<Effect7> planes = makePlanes();
    int most = 0;
    // Calls step directly, bypassing the timing in update, so the loop index equals the number of
    // steps taken minus one.
    for (int step = 0; step < 1000; ++step) {
        planes->step();
        most = std::max(most, planes->getPlaneCount());
        if (step == 0 || step == 127) {
            EXPECT_EQ(planes->getPlaneCount(), 1) << step;
        }
        if (step == 128 || step == 255) {
            EXPECT_EQ(planes->getPlaneCount(), 2) << step;
        }
        if (step == 256 || step == 299) {
            EXPECT_EQ(planes->getPlaneCount(), 3) << step;
            EXPECT_TRUE(planes->planes[0]);
        }
        // Released at step 0 and aged once per step, the first plane reaches 300 at step 299 and
        // is removed at step 300 when its age would pass 300.
        if (step == 299) {
            EXPECT_EQ(planes->planes[0]->age, 300);
        }
        if (step == 300 || step == 383) {
            EXPECT_EQ(planes->getPlaneCount(), 2) << step;
            EXPECT_FALSE(planes->planes[0]) << step;
        }
        // Step 384 is the fourth release (3 x 128); it fills slot 0, freed at step 300, and the
        // step that released the plane has already aged it to 1.
        if (step == 384) {
            ASSERT_TRUE(planes->planes[0]);
            EXPECT_EQ(planes->planes[0]->age, 1);
        }
    }
    // With a lifetime of 300 and releases 128 apart, no more than three planes are alive at once,
    // so the list never grows past three slots.
    EXPECT_EQ(most, 3);
    EXPECT_EQ(planes->planes.getSize(), 3);
    EXPECT_EQ(planes->stepCount, 1000);
}

// A new plane leaves (0, 100, 0) along -z with one of the pictures; each step turns its
// velocity closer to the view's translation, moves it by 3 x its velocity and faces it along
// its flight.
TEST_F(Effect7Test, EachStepSteersThePlaneTowardsTheView)
{
    SmartPtr<Effect7> planes = makePlanes();
    // The view's translation is the steering target; the plane starts at (0, 100, 0), so the
    // offset (400, 0, 300) has length 500 and direction d = (0.8, 0, 0.6).
    renderer->setViewTransform(Matrix(Vector(400.0f, 100.0f, 300.0f)));
    planes->step();
    ASSERT_EQ(planes->getPlaneCount(), 1);
    Effect7Plane& plane = *planes->planes[0];
    bool known = false;
    for (const SmartPtr<Texture>& t : planes->textures)
        known |= t.get() == plane.texture.get();
    EXPECT_TRUE(known);
    // The first step, worked out: d = (400, 0, 300) / 500.
    const Vector v1(0.03f * 0.8f, 0.0f, -1.0f + 0.03f * (0.6f + 1.0f));
    EXPECT_NEAR(plane.velocity.x, v1.x, 1e-6f);
    EXPECT_NEAR(plane.velocity.z, v1.z, 1e-6f);
    EXPECT_NEAR(plane.position.x, 3.0f * v1.x, 1e-5f);
    EXPECT_NEAR(plane.position.y, 100.0f, 1e-5f);
    EXPECT_NEAR(plane.position.z, 3.0f * v1.z, 1e-5f);
    EXPECT_EQ(plane.age, 1);

    const Vector target(400.0f, 100.0f, 300.0f);
    float angle = angleBetween(plane.velocity, target - plane.position);
    for (int k = 0; k < 60; ++k) {
        planes->step();
        const float now = angleBetween(plane.velocity, target - plane.position);
        // The angle between flight and the direction to the target must strictly shrink on each of
        // the 60 steps.
        ASSERT_LT(now, angle) << k;
        angle = now;
        // Facing along the flight: its z axis against the velocity, placed at its position.
        const Vector back(plane.transform.m[2][0], plane.transform.m[2][1], plane.transform.m[2][2]);
        EXPECT_NEAR(back.dot(plane.velocity.getNormalized()), -1.0f, 1e-4f);
        EXPECT_NEAR((plane.transform.getTranslation() - plane.position).length(), 0.0f, 1e-4f);
    }
}

// addPlane takes the first empty slot, or grows the list by one.
TEST_F(Effect7Test, AddPlaneFillsTheFirstEmptySlot)
{
    SmartPtr<Effect7> planes = makePlanes();
    // addPlane returns the slot it filled; with no empty slot the list grows by one, giving 0, 1,
    // 2.
    EXPECT_EQ(planes->addPlane(Vector(1, 2, 3), Vector(0, 0, 5), planes->textures[1]), 0);
    EXPECT_EQ(planes->addPlane(Vector(1, 2, 3), Vector(0, 3, 4), planes->textures[1]), 1);
    EXPECT_EQ(planes->addPlane(Vector(1, 2, 3), Vector(2, 0, 0), planes->textures[1]), 2);
    // Emptying slot 1 by assigning an empty pointer is what the next addPlane finds as the first
    // free slot.
    planes->planes[1] = SmartPtr<Effect7Plane>();
    EXPECT_EQ(planes->addPlane(Vector(4, 5, 6), Vector(0, 0, -2), planes->textures[2]), 1);
    const Effect7Plane& plane = *planes->planes[1];
    EXPECT_EQ(plane.position.z, 6.0f);
    // The velocity (0, 0, -2) is stored normalised as (0, 0, -1); age starts at 0 and the
    // transform stays identity until a step sets it.
    EXPECT_EQ(plane.velocity.z, -1.0f);
    EXPECT_EQ(plane.age, 0);
    EXPECT_TRUE(plane.transform.equals(Matrix()));
    EXPECT_EQ(planes->planes.getSize(), 3);
}

TEST_F(Effect7Test, PlanesAreDrawnAdditivelyWithTheirOwnPictureAndWorld)
{
    SmartPtr<Effect7> planes = makePlanes();
    // Naming the textures lets the spy sequences read pictureA to pictureC.
    for (int i = 0; i < 3; ++i)
        spy->name(planes->textures[i].get(), std::string("picture") + char('A' + i));
    // Without planes the passes set their states and draw nothing.
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *planes, {PASS_FRAME | PASS_GLOW | PASS_MIRROR | PASS_LAYER}));
    // Slot 0 gets pictureC and slot 1 pictureA, so the draw order below shows planes are drawn by
    // slot, not by picture.
    planes->addPlane(Vector(0, 0, 0), Vector(0, 0, 1), planes->textures[2]);
    planes->addPlane(Vector(0, 0, 0), Vector(0, 0, 1), planes->textures[0]);
    // Setting only slot 1's translation makes its world matrix distinguishable from slot 0's in
    // the recorded calls.
    planes->planes[1]->transform.setTranslation(5.0f, 6.0f, 7.0f);
    for (int pass : {PASS_FRAME, PASS_GLOW, PASS_MIRROR, PASS_LAYER}) {
        SCOPED_TRACE(pass);
        renderer->beginScene();
        const int from = spy->mark();
        planes->render(nullptr, pass);
        // Lighting off and ONE/ONE blending are set before the first draw, which makes each plane
        // add its colour to what is already in the frame.
        EXPECT_TRUE(drawStates::beforeFirstDraw(
            *spy, from, {{RS_LIGHTING, 0}, {RS_ALPHABLENDENABLE, 1}, {RS_SRCBLEND, BLEND_ONE}, {RS_DESTBLEND, BLEND_ONE}},
            {"deferMode 0", "setTexture 0 pictureC"}));
        EXPECT_EQ(spy->sequence(from, -1,
                                {RendererRequest::SET_TEXTURE, RendererRequest::OBJECT_TRANSFORM,
                                 RendererRequest::DRAW_TRIANGLES}),
                  (std::vector<std::string>{"setTexture 0 pictureC", "world 0", "draw", "setTexture 0 pictureA",
                                            "world 0", "draw"}));
        const std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
        EXPECT_TRUE(worlds[1].matrix.equals(planes->planes[1]->transform));
        // Depth writes back on and blending off are the last states set, so later objects are not
        // drawn additively.
        EXPECT_TRUE(drawStates::endsWith(*spy, from, {{RS_ZWRITEENABLE, 1}, {RS_ALPHABLENDENABLE, 0}}));
        EXPECT_TRUE(effectChecks::restored(renderer));
        renderer->endScene();
    }
}

// Over black a plane shows its picture at the grey of its colour; a second plane in the same
// place adds as much again.
TEST_F(Effect7Test, AnAdditivePlaneShowsItsPictureOverBlack)
{
    SmartPtr<Effect7> planes = makePlanes();
    planes->addPlane(Vector(0, 0, 0), Vector(0, 0, 1), planes->textures[1]);
    // At 400 in front of the camera the plane spans 0.375 .. 0.625 of the width, 0.4 .. 0.6 of
    // the height.
    const pixels::Rect middle = pixels::fromFractions(0.42f, 0.44f, 0.58f, 0.56f, width, height);
    const pixels::Rect outside = pixels::fromFractions(0.0f, 0.0f, 0.1f, 0.1f, width, height);
    // Red, green and blue are bits 16-23, 8-15 and 0-7 of the ARGB value.
    const double r = double((kPictures[1] >> 16) & 255), g = double((kPictures[1] >> 8) & 255),
                 b = double(kPictures[1] & 255);

    startPerspectiveFrame(Vector(0.0f, 0.0f, -400.0f), Vector(0.0f, 0.0f, 0.0f), 10.0f, 2000.0f);
    planes->render(nullptr, PASS_FRAME);
    std::vector<uint32_t> shot = endFrame();
    // The 0.5 grey vertex colour halves every channel of the picture over the black background.
    EXPECT_TRUE(pixels::meanNear(shot, width, middle, r * 0.5, g * 0.5, b * 0.5, 6));
    EXPECT_EQ(pixels::brightest(shot, width, outside), 0);

    // A second plane at the same place adds its half again under ONE/ONE blending, reaching the
    // picture's full colour.
    planes->addPlane(Vector(0, 0, 0), Vector(0, 0, 1), planes->textures[1]);
    startPerspectiveFrame(Vector(0.0f, 0.0f, -400.0f), Vector(0.0f, 0.0f, 0.0f), 10.0f, 2000.0f);
    planes->render(nullptr, PASS_FRAME);
    shot = endFrame();
    EXPECT_TRUE(pixels::meanNear(shot, width, middle, r, g, b, 8));
}
