#include "effects/Effect40.h"
#include "tests/effects/WorldCamera.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

class Effect40Test : public EffectFixture {
protected:
    SmartPtr<Effect40> makeCloth()
    {
        SmartPtr<Effect40> cloth = new Effect40(renderer);
        cloth->init();
        spy->name(cloth->texture.get(), "tunnel");
        return cloth;
    }
    static void expectAt(const Vector& v, float x, float y, float z)
    {
        EXPECT_FLOAT_EQ(v.x, x);
        EXPECT_FLOAT_EQ(v.y, y);
        EXPECT_FLOAT_EQ(v.z, z);
    }
    static void expectHeld(const Effect40& cloth)
    {
        expectAt(cloth.nodes[0].position, -250.0f, -250.0f, 0.0f);
        expectAt(cloth.nodes[19].position, 250.0f, -250.0f, 0.0f);
        for (int k : {0, 19}) {
            expectAt(cloth.nodes[k].velocity, 0.0f, 0.0f, 0.0f);
            expectAt(cloth.nodes[k].force, 0.0f, 0.0f, 0.0f);
        }
    }
    // The largest coordinate of any node, or infinity once one is not finite.
    static float reach(const Effect40& cloth)
    {
        float most = 0.0f;
        for (const FVector& n : cloth.nodes)
            for (float c : {n.position.x, n.position.y, n.position.z}) {
                if (!std::isfinite(c))
                    return INFINITY;
                most = std::max(most, std::fabs(c));
            }
        return most;
    }
};

} // namespace

// Spring constant 500 on the stretch, damping 4 on the closing speed along the spring.
TEST_F(Effect40Test, ASpringPullsBothEndsAlongItself)
{
    const struct {
        Vector a, b, va, vb;
        float rest;
        float forceOnA; // along (a - b) / |a - b|
    } cases[] = {
        {Vector(30, 0, 0), Vector(0, 0, 0), Vector(), Vector(), 25.0f, -2500.0f},
        {Vector(0, 0, 0), Vector(0, 20, 0), Vector(), Vector(), 25.0f, 2500.0f},
        {Vector(0, 0, 25), Vector(0, 0, 0), Vector(), Vector(), 25.0f, 0.0f},
        // Moving apart at 10 along the spring: 4 x 10 x 25 / 25 more pull.
        {Vector(25, 0, 0), Vector(0, 0, 0), Vector(10, 0, 0), Vector(), 25.0f, -40.0f},
        // Sideways speed does not count.
        {Vector(30, 0, 0), Vector(0, 0, 0), Vector(0, 7, 0), Vector(0, -3, 0), 25.0f, -2500.0f},
    };
    for (const auto& c : cases) {
        FVector a, b;
        a.position = c.a, b.position = c.b, a.velocity = c.va, b.velocity = c.vb;
        a.force.set(1.0f, 2.0f, 3.0f);
        Effect40::spring(a, b, c.rest);
        const Vector dir = (c.a - c.b) * (1.0f / (c.a - c.b).length());
        EXPECT_NEAR((a.force - Vector(1, 2, 3)).dot(dir), c.forceOnA, 1e-2f);
        EXPECT_NEAR((a.force - Vector(1, 2, 3) + b.force).length(), 0.0f, 1e-3f) << "equal and opposite";
        EXPECT_NEAR((b.force - dir * b.force.dot(dir)).length(), 0.0f, 1e-3f) << "along the spring";
    }
}

TEST_F(Effect40Test, InitLaysTheGridOutFlatWithItsMesh)
{
    SmartPtr<Effect40> cloth = new Effect40(renderer);
    cloth->time = 2.0;
    cloth->init();
    EXPECT_EQ(cloth->time, 0.0);
    ASSERT_EQ(cloth->nodes.getSize(), 400);
    expectAt(cloth->nodes[0].position, -250.0f, -250.0f, 0.0f);
    expectAt(cloth->nodes[19].position, 225.0f, -250.0f, 0.0f);
    expectAt(cloth->nodes[20 * 7 + 3].position, -175.0f, -75.0f, 0.0f);
    Mesh& mesh = *cloth->mesh;
    EXPECT_EQ(mesh.getVertexCount(), 400);
    EXPECT_EQ(mesh.getColorCount(), 400);
    ASSERT_EQ(mesh.getTriangleCount(), 722);
    EXPECT_EQ(mesh.getTextureVertexSet(0)->getCount(), 400);
    EXPECT_EQ(mesh.getTextureTriangleSet(0)->getCount(), 722);
    EXPECT_TRUE(mesh.getMaterial(0).twoSided);
    // Cell (2, 3): i = 19 x 2 + 3; corners k = 43, k + 1, k + 21 and back.
    const Triangle& first = mesh.triangles[2 * 41];
    const Triangle& second = mesh.triangles[2 * 41 + 1];
    EXPECT_EQ((std::vector<int>{first.vertices[0], first.vertices[1], first.vertices[2]}), (std::vector<int>{43, 44, 64}));
    EXPECT_EQ((std::vector<int>{second.vertices[0], second.vertices[1], second.vertices[2]}), (std::vector<int>{64, 63, 43}));
    EXPECT_EQ(second.colors[1], 63);
    const TextureTriangle& uv = mesh.getTextureTriangleSet(0)->triangles[2 * 41];
    EXPECT_EQ(uv.indices[2], 64);
    EXPECT_FLOAT_EQ(mesh.getTextureVertexSet(0)->vertices[43].coords[0], 3.0f / 20.0f);
    EXPECT_FLOAT_EQ(mesh.getTextureVertexSet(0)->vertices[43].coords[1], 2.0f / 20.0f);
    EXPECT_EQ(mesh.colors[5].getARGB(), 0xFFFFFFFFu);
    EXPECT_NE(mesh.getMeshDisplay(), nullptr);
}

// The right held point lies one cell right of its node's start: the first update puts it there.
// The mesh keeps the step's own positions; the held nodes are reset after it (a frame of one
// sub-step shows it).
TEST_F(Effect40Test, TheHeldCornersAreResetAfterEveryUpdate)
{
    SmartPtr<Effect40> cloth = makeCloth();
    cloth->update(1.0 / 100.0);
    expectHeld(*cloth);
    EXPECT_NE(cloth->mesh->vertices[19].x, 250.0f) << "the mesh was written before the reset";
    EXPECT_NEAR(cloth->mesh->vertices[19].x, 225.0f, 5.0f);
    EXPECT_DOUBLE_EQ(cloth->time, 1.0 / 100.0);
    for (int i = 0; i < 20; ++i) {
        cloth->update(1.0 / 60.0);
        expectHeld(*cloth);
    }
    // The rest hangs down along -z.
    EXPECT_LT(cloth->nodes[20 * 19 + 10].position.z, -1.0f);
}

TEST_F(Effect40Test, AStepOfZeroMovesOnlyTheHeldNode)
{
    SmartPtr<Effect40> cloth = makeCloth();
    cloth->update(0.0);
    expectHeld(*cloth);
    for (int k = 1; k < 400; ++k) {
        if (k == 19)
            continue;
        const int r = k / 20, c = k % 20;
        expectAt(cloth->nodes[k].position, (float(c) - 10.0f) * 25.0f, (float(r) - 10.0f) * 25.0f, 0.0f);
        expectAt(cloth->nodes[k].velocity, 0.0f, 0.0f, 0.0f);
    }
}

TEST_F(Effect40Test, FramesAreTakenInStepsOfAtMostAHundredthOfASecond)
{
    const struct {
        double dt;
        int steps;
    } cases[] = {{0.0, 1}, {1.0 / 120.0, 1}, {1.0 / 100.0, 1}, {0.0101, 2}, {1.0 / 60.0, 2},
                 {0.02, 2}, {1.0 / 30.0, 4}, {1.0 / 25.0, 4}, {0.1, 10}, {-1.0 / 30.0, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(Effect40::subStepCount(c.dt), c.steps) << c.dt;

    // A frame is its equal sub-steps, no more.
    SmartPtr<Effect40> whole = makeCloth();
    SmartPtr<Effect40> stepped = makeCloth();
    for (int i = 0; i < 10; ++i) {
        whole->update(1.0 / 60.0);
        stepped->step(float(1.0 / 120.0));
        stepped->step(float(1.0 / 120.0));
    }
    for (int k = 0; k < 400; ++k)
        ASSERT_EQ(whole->nodes[k].position.z, stepped->nodes[k].position.z) << k;
}

// Explicit steps longer than about 1/60 s blow the springs up: at the render-out rates the
// cloth left +-2000 within six steps. Taken in sub-steps it stays in place for 300 frames.
TEST_F(Effect40Test, TheClothStaysFiniteAtRenderOutRates)
{
    SmartPtr<Effect40> raw = makeCloth();
    int escaped = 0;
    while (escaped < 6 && reach(*raw) <= 2000.0f) {
        raw->step(float(1.0 / 30.0));
        ++escaped;
    }
    EXPECT_GT(reach(*raw), 2000.0f) << "single steps of 1/30 s diverge (why the frame is sub-stepped)";

    for (double dt : {1.0 / 60.0, 1.0 / 30.0, 1.0 / 25.0}) {
        SCOPED_TRACE(dt);
        SmartPtr<Effect40> cloth = makeCloth();
        for (int frame = 0; frame < 300; ++frame)
            cloth->update(dt);
        EXPECT_LE(reach(*cloth), 2000.0f);
        EXPECT_NEAR(cloth->time, 300.0 * dt, 1e-9);
        expectHeld(*cloth);
    }
}

// Steps near 1/60 s stay finite but gain energy: at 60 frames a second the cloth ran about
// eight times as fast as with shorter steps after a few minutes, and crumpled. After two
// minutes at 60 Hz it must move as it does in frames of 1/100 s. The cloth swings, so one
// instant depends on the phase: the speed is the RMS over every node of the last 10 s.
TEST_F(Effect40Test, AtSixtyFramesASecondTheClothMovesAsWithShortSteps)
{
    const auto rmsSpeed = [this](double dt) {
        SmartPtr<Effect40> cloth = makeCloth();
        const long frames = std::lround(120.0 / dt), from = std::lround(110.0 / dt);
        double sum = 0.0;
        long count = 0;
        for (long frame = 1; frame <= frames; ++frame) {
            cloth->update(dt);
            if (frame < from)
                continue;
            for (const FVector& n : cloth->nodes)
                sum += double(n.velocity.lengthSquared());
            count += cloth->nodes.getSize();
        }
        return std::sqrt(sum / double(count));
    };
    const double reference = rmsSpeed(1.0 / 100.0);
    const double sixty = rmsSpeed(1.0 / 60.0);
    EXPECT_GT(reference, 1.0);
    EXPECT_LE(sixty, 1.5 * reference) << "RMS node speed at 1/60 s: " << sixty << ", at 1/100 s: " << reference;
    EXPECT_GE(sixty, reference / 1.5) << "RMS node speed at 1/60 s: " << sixty << ", at 1/100 s: " << reference;
}

TEST_F(Effect40Test, DrawsInTheFramePassWithItsTexture)
{
    SmartPtr<Effect40> cloth = makeCloth();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *cloth, {PASS_FRAME}));
    renderer->beginScene();
    const int from = spy->mark();
    cloth->render(nullptr, PASS_FRAME);
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::OBJECT_TRANSFORM, RendererRequest::SET_TEXTURE,
                                       RendererRequest::DRAW_TRIANGLES}),
              (Seq{"world 0", "setTexture 0 tunnel", "draw"}));
    renderer->endScene();
    // Stopped: it neither moves nor draws.
    cloth->setRunning(false);
    cloth->update(1.0 / 60.0);
    EXPECT_EQ(cloth->time, 0.0);
    expectAt(cloth->nodes[19].position, 225.0f, -250.0f, 0.0f);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *cloth, {0, false}));
}

TEST_F(Effect40Test, TheClothShowsItsTextureInFrontOfTheCamera)
{
    writeJpeg("tunnel", 16, 16, 0xFFD04020u);
    SmartPtr<Effect40> cloth = makeCloth();
    cloth->update(1.0 / 60.0);
    startWorldFrame(*renderer, Vector(0.0f, 0.0f, -1000.0f), Vector(0.0f, 0.0f, 0.0f), 2000.0f);
    cloth->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> picture = endFrame();
    // The grid spans -250..225 at 1000 units: a quarter of the width about the centre.
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{26, 20, 36, 28}, 0xD0, 0x40, 0x20, 6));
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{0, 0, 16, 48}, 0, 0, 0, 1));
}
