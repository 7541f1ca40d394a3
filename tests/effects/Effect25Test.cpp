/*
 * Checks a ribbon effect of 140 strands. After init the strands sit at the origin and a
 * camera-facing ribbon mesh is ready. update paces strand steps at 1/60 s, each step hangs the
 * strands from a moving centre, and render fills the mesh from the points. makeBall writes the
 * reflection picture before init. The tests drive update, stepStrands or render directly and read
 * the public arms, mesh, time and dirty fields.
 */
#include "core/MathHelpers.h"
#include "effects/Effect25.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t kReflection = 0xFFC86432u; // (200, 100, 50)

class Effect25Test : public EffectFixture {
protected:
    SmartPtr<Effect25> makeBall()
    {
        // The picture is written before init, and the first test expects sphereMap to be set once
        // init has run.
        writeJpeg("fuzzyobj_envi", 32, 32, kReflection);
        SmartPtr<Effect25> ball = new Effect25(renderer);
        ball->init();
        return ball;
    }

    static float distance(const Vector& a, const Vector& b) { return (a - b).length(); }
};

} // namespace

TEST_F(Effect25Test, InitMakes140StrandsAndTheirRibbons)
{
    SmartPtr<Effect25> ball = makeBall();
    ASSERT_EQ(ball->arms.getSize(), 140);
    for (const Effect25OneArm& arm : ball->arms) {
        ASSERT_EQ(arm.points.getSize(), 20);
        for (const Vector& p : arm.points)
            ASSERT_EQ(p.lengthSquared(), 0.0f);
    }
    ASSERT_TRUE(ball->sphereMap);
    // Each strand has 20 points and so 19 segments, each a quad of two triangles: 140 x 19 x 2 =
    // 5320. Two vertices per point give 140 x 20 x 2 = 5600, with one normal per vertex.
    EXPECT_EQ(ball->mesh->getTriangleCount(), 5320);
    EXPECT_EQ(ball->mesh->getVertexCount(), 5600);
    EXPECT_EQ(ball->mesh->getNormalCount(), 5600);
    // Strand 3, segment 5: a quad of the ribbon from point 5 to point 6.
    const int v = 2 * (20 * 3 + 5), t = 2 * (19 * 3 + 5);
    // For strand 3, point 5: v = 2 x (60 + 5) = 130 and t = 2 x (57 + 5) = 124. Vertices v and v +
    // 1 are point 5's pair, and v + 2 and v + 3 are point 6's.
    const Triangle& a = ball->mesh->triangles[t];
    const Triangle& b = ball->mesh->triangles[t + 1];
    EXPECT_EQ(std::vector<int>(a.vertices, a.vertices + 3), (std::vector<int>{v, v + 1, v + 3}));
    EXPECT_EQ(std::vector<int>(b.vertices, b.vertices + 3), (std::vector<int>{v + 3, v + 2, v}));
    EXPECT_EQ(std::vector<int>(b.normals, b.normals + 3), (std::vector<int>{v + 3, v + 2, v}));
}

// Whole 1/60 s steps; a remainder is dropped, not carried into the next frame.
TEST_F(Effect25Test, StepsArePacedAtASixtiethWithTheRemainderDropped)
{
    SmartPtr<Effect25> ball = makeBall();
    // Exactly 1/60 s on its own takes no step, so the last step time stays 0.
    ball->update(1.0 / 60.0);
    EXPECT_FALSE(ball->dirty);
    EXPECT_EQ(ball->getLastStepTime(), 0.0);

    // Bringing the total to 0.02 s makes one step, stamped with the current time.
    ball->update(0.02 - 1.0 / 60.0);
    ASSERT_TRUE(ball->dirty);
    EXPECT_EQ(ball->getLastStepTime(), ball->time);
    // One step: the same as a single step taken by hand at that time.
    SmartPtr<Effect25> once = makeBall();
    // Copying the time and stepping by hand must give identical points, so the paced step matches
    // one stepStrands call exactly.
    once->time = ball->time;
    once->stepStrands();
    for (int s = 0; s < 140; ++s)
        for (int j = 0; j < 20; ++j)
            ASSERT_EQ(distance(ball->arms[s].points[j], once->arms[s].points[j]), 0.0f) << s << ", " << j;

    ball->dirty = false;
    ball->update(0.015);
    EXPECT_FALSE(ball->dirty) << "0.0033 s left over plus 0.015 s is no step";

    ball->setRunning(false);
    ball->update(1.0);
    EXPECT_FALSE(ball->dirty);
}

// After a step every strand starts at the centre, and every link is one segment long; at
// time 0 the ball has not spun, so the first segments fan out evenly around the centre.
TEST_F(Effect25Test, AStepHangsEveryStrandFromTheCentreInLinksOfNine)
{
    SmartPtr<Effect25> ball = makeBall();
    // A zero time and two non-zero ones check that the shape holds wherever the centre has moved.
    for (double t : {0.0, 3.7, 41.25}) {
        SCOPED_TRACE(t);
        ball->time = t;
        ball->stepStrands();
        const Vector centre = Effect25::centreAt(float(t));
        Vector firstSum(0.0f, 0.0f, 0.0f);
        for (const Effect25OneArm& arm : ball->arms) {
            ASSERT_EQ(distance(arm.points[0], centre), 0.0f);
            firstSum.add(arm.points[1] - centre);
            for (int j = 1; j < 20; ++j)
                ASSERT_NEAR(distance(arm.points[j], arm.points[j - 1]), 9.0f, 1e-4f) << j;
        }
        // First links of equal length spread evenly around the centre cancel, so their sum is near
        // zero.
        EXPECT_LT(firstSum.length(), 1e-3f);
    }
    const Vector start = Effect25::centreAt(0.0f);
    EXPECT_NEAR(start.x, 0.0f, 1e-6f);
    EXPECT_NEAR(start.y, 80.0f, 1e-5f);
    EXPECT_NEAR(start.z, 0.0f, 1e-6f);
    ball->time = 0.0;
    ball->stepStrands();
    // At time 0, strand 0's first link points straight along +z.
    EXPECT_NEAR(distance(ball->arms[0].points[1], start + Vector(0.0f, 0.0f, 9.0f)), 0.0f, 1e-5f);
}

// The ribbons are two vertices per point, the side vector turned by the view's rotation.
TEST_F(Effect25Test, RibbonsFaceTheCamera)
{
    SmartPtr<Effect25> ball = makeBall();
    ball->update(0.02);
    Matrix view;
    view.rotationY(0.9f);
    view.setTranslation(10.0f, 20.0f, 30.0f);
    renderer->setViewTransform(view);
    renderer->beginScene();
    ball->render(nullptr, PASS_FRAME);
    renderer->endScene();
    EXPECT_FALSE(ball->dirty);
    // The half-width offset is turned as a direction, so the view's translation does not shift the
    // ribbon edges.
    Vector side(1.3f, 1.3f, 0.0f);
    side.transformDirection(view);
    // k runs over points across all strands: point k is points[k % 20] of strand k / 20. For
    // example, 1234 is strand 61, point 14, with vertices 2468 and 2469.
    for (int k : {0, 7, 1234, 2799}) {
        const Vector& point = ball->arms[k / 20].points[k % 20];
        EXPECT_NEAR(distance(ball->mesh->vertices[2 * k], point - side), 0.0f, 1e-4f) << k;
        EXPECT_NEAR(distance(ball->mesh->vertices[2 * k + 1], point + side), 0.0f, 1e-4f) << k;
    }
}

TEST_F(Effect25Test, DrawsInTheFrameGlowAndLayerPassesOnly)
{
    SmartPtr<Effect25> ball = makeBall();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *ball, {PASS_FRAME | PASS_GLOW | PASS_LAYER}));
    renderer->beginScene();
    ball->render(nullptr, PASS_FRAME);
    EXPECT_TRUE(effectChecks::restored(renderer));
    // After render, additive blending and counter-clockwise culling are still pending.
    EXPECT_EQ(spy->pendingRenderState(RS_BLENDOP), uint32_t(BLENDOP_ADD));
    EXPECT_EQ(spy->pendingRenderState(RS_CULLMODE), uint32_t(CULL_CCW));
    renderer->endScene();
    ball->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *ball, {0, false}));
}

// Lit by a one-coloured reflection picture, every pixel the ribbons cover shows that colour.
TEST_F(Effect25Test, TheRibbonsShowTheReflectionPicture)
{
    SmartPtr<Effect25> ball = makeBall();
    ball->update(0.5);
    Matrix m;
    // This shrinks the ball and moves it 50 ahead so that it fits inside the frame.
    m.scaleLocal(0.003f);
    m.setTranslation(0.0f, 0.0f, 50.0f);
    ball->setTransform(m);
    startFrame();
    ball->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> picture = endFrame();
    int covered = 0;
    for (uint32_t p : picture) {
        // Pixels whose RGB is zero count as background; the alpha byte is ignored.
        if ((p & 0xFFFFFFu) == 0)
            continue;
        ++covered;
        ASSERT_TRUE(near(p, kReflection, 4));
    }
    EXPECT_GT(covered, 20);
}
