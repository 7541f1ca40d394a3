#include "core/MathHelpers.h"
#include "effects/Effect15.h"
#include "effects/common/FixedStepPacer.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kGrid = 204;

class Effect15Test : public EffectFixture {
protected:
    SmartPtr<Effect15> makeSurface(const Vector& at = Vector(0.0f, 0.0f, 0.0f))
    {
        writeJpeg("chrome1", 16, 16, 0xFFFFFFFFu);
        SmartPtr<Effect15> surface = new Effect15(renderer);
        surface->init(at);
        return surface;
    }

    // Whether cell (x, z) lies in a drop of radius 5 cells around (cx, cz).
    static bool inDrop(int x, int z, int cx, int cz) { return (x - cx) * (x - cx) + (z - cz) * (z - cz) < 25; }

    static ::testing::AssertionResult borderFlat(const Effect15Ripples& r)
    {
        for (int i = 0; i < kGrid; ++i)
            for (const auto& cell : {std::pair<int, int>{i, 0}, {i, kGrid - 1}, {0, i}, {kGrid - 1, i}})
                if (r.height(cell.first, cell.second) != 0.0f)
                    return ::testing::AssertionFailure()
                           << "cell (" << cell.first << ", " << cell.second << ") = " << r.height(cell.first, cell.second);
        return ::testing::AssertionSuccess();
    }
};

} // namespace

// One drop at the centre (radius 25 units = 5 cells at 0.2 cells a unit) enters as a dip of
// -0.495 on its cells; a step later a cell beside exactly one of them reads
// -0.495 x 0.5 x 0.99.
TEST_F(Effect15Test, ADropAtTheCentreSpreadsAsADip)
{
    SmartPtr<Effect15> surface = makeSurface();
    Effect15Ripples& r = surface->ripples;
    ASSERT_EQ(r.gridWidth, kGrid);
    ASSERT_EQ(r.gridHeight, kGrid);
    ASSERT_EQ(r.heights.getSize(), 2 * kGrid * kGrid);

    surface->addDrop(Vector(0.0f, 0.0f, 0.0f), 25.0f);
    surface->stepRipples();
    EXPECT_EQ(r.stepCount, 1);
    int dropCells = 0;
    for (int z = 0; z < kGrid; ++z)
        for (int x = 0; x < kGrid; ++x) {
            const bool drop = inDrop(x, z, 100, 100);
            dropCells += drop;
            ASSERT_NEAR(r.height(x, z), drop ? -0.495f : 0.0f, 1e-6f) << x << ", " << z;
        }
    EXPECT_EQ(dropCells, 69);

    surface->stepRipples();
    for (const auto& cell : {std::pair<int, int>{100, 95}, {100, 105}, {95, 100}, {105, 100}})
        EXPECT_NEAR(r.height(cell.first, cell.second), -0.245025f, 1e-6f) << cell.first << ", " << cell.second;
    // Inside the drop: four dipped neighbours.
    EXPECT_NEAR(r.height(100, 100), -0.9801f, 1e-6f);
    EXPECT_TRUE(borderFlat(r));
}

// Drops at the corners and edges are clipped: the border reads 0 after every step and
// nothing lands beyond the grid (the array's spare slots stay 0).
TEST_F(Effect15Test, DropsAtTheEdgesAreClippedAndTheBorderStaysFlat)
{
    SmartPtr<Effect15> surface = makeSurface(Vector(30.0f, -400.0f, -20.0f));
    Effect15Ripples& r = surface->ripples;
    const Vector drops[] = {{-470.0f, 0.0f, -520.0f}, {530.0f, 0.0f, 480.0f}, {-470.0f, 0.0f, 480.0f},
                            {530.0f, 0.0f, 0.0f},     {2000.0f, 0.0f, -3000.0f}};
    for (const Vector& point : drops) {
        surface->addDrop(point, 25.0f);
        surface->stepRipples();
        ASSERT_TRUE(borderFlat(r));
        surface->stepRipples();
        ASSERT_TRUE(borderFlat(r));
    }
    // The corner drops left their mark just inside the border.
    EXPECT_NE(r.height(1, 1), 0.0f);
    EXPECT_NE(r.height(kGrid - 2, kGrid - 2), 0.0f);
    const float* data = r.heights.getData();
    for (int i = r.heights.getSize(); i < r.heights.getCapacity(); ++i)
        ASSERT_EQ(data[i], 0.0f) << "slot " << i << " beyond the grid";
}

// Whole 1/60 s steps catch up with the clock; what is left of a step is dropped.
TEST_F(Effect15Test, TheSimulationStepsInWholeSixtiethsOfASecond)
{
    struct Case {
        const char* what;
        std::vector<double> steps;
        int made;
        bool markMoves;
    };
    const Case cases[] = {
        {"exactly 1/60", {1.0 / 60.0}, 0, false},
        {"two of 0.01", {0.01, 0.01}, 1, true},
        {"0.034", {0.034}, 2, true},
        // 2 / 0.016666668 = 119.99999
        {"a pause of 2 s", {2.0}, 119, true},
        {"a pause of 2.005 s", {2.005}, 120, true},
        {"negative", {-0.5}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmartPtr<Effect15> surface = makeSurface();
        int made = 0;
        for (double dt : c.steps) {
            const int before = surface->ripples.stepCount;
            surface->update(dt);
            made = surface->ripples.stepCount - before;
        }
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(surface->getLastStepTime(), c.markMoves ? surface->time : 0.0);
    }

    // Stopped: neither the clock nor the simulation moves; then it resumes from there.
    SmartPtr<Effect15> surface = makeSurface();
    surface->setRunning(false);
    surface->update(1.0);
    EXPECT_EQ(surface->time, 0.0);
    EXPECT_EQ(surface->ripples.stepCount, 0);
    surface->setRunning(true);
    surface->update(0.02);
    EXPECT_EQ(surface->ripples.stepCount, 1);
}

TEST_F(Effect15Test, TheMeshSamplesEveryFourthCellAndShowsNotTheLastThree)
{
    SmartPtr<Effect15> surface = makeSurface();
    ASSERT_EQ(surface->mesh->getVertexCount(), 2601);
    ASSERT_EQ(surface->mesh->getNormalCount(), 2601);
    ASSERT_EQ(surface->mesh->getTriangleCount(), 5000);
    // Quad (i, j) = (3, 2): its two triangles.
    const Triangle& t = surface->mesh->triangles[2 * (2 * 50 + 3)];
    const Triangle& u = surface->mesh->triangles[2 * (2 * 50 + 3) + 1];
    const int v = 2 * 51 + 3;
    EXPECT_EQ(std::vector<int>(t.vertices, t.vertices + 3), (std::vector<int>{v, v + 1, v + 52}));
    EXPECT_EQ(std::vector<int>(u.vertices, u.vertices + 3), (std::vector<int>{v + 52, v + 51, v}));

    float* h = surface->ripples.current();
    for (int z = 0; z < kGrid; ++z)
        for (int x = 0; x < kGrid; ++x)
            h[z * kGrid + x] = (x > 200 || z > 200) ? 99.0f : 0.001f * float(x) - 0.002f * float(z);
    surface->updateMesh();
    for (int j = 0; j <= 50; ++j)
        for (int i = 0; i <= 50; ++i) {
            const Vector& p = surface->mesh->vertices[j * 51 + i];
            ASSERT_FLOAT_EQ(p.x, float(i) * 20.0f - 500.0f);
            ASSERT_FLOAT_EQ(p.z, float(j) * 20.0f - 500.0f);
            ASSERT_FLOAT_EQ(p.y, 40.0f * (0.001f * float(4 * i) - 0.002f * float(4 * j))) << i << ", " << j;
        }
}

// A frame's renders share one refill: only a step marks the mesh for refilling.
TEST_F(Effect15Test, SixRendersOfOneFrameShareOneRefill)
{
    SmartPtr<Effect15> surface = makeSurface();
    surface->stepRipples();
    renderer->beginScene();
    surface->render(nullptr, PASS_FRAME);
    EXPECT_FALSE(surface->meshDirty);
    // A height changed behind the simulation's back shows only after the next step.
    surface->ripples.current()[40 * kGrid + 40] = 0.5f;
    for (int placement = 1; placement < 6; ++placement)
        surface->render(nullptr, PASS_FRAME);
    EXPECT_EQ(surface->mesh->vertices[10 * 51 + 10].y, 0.0f);
    // A drop there (in the buffer the step overwrites) shows after the next step.
    surface->ripples.other()[40 * kGrid + 40] = 0.5f;
    surface->stepRipples();
    surface->render(nullptr, PASS_FRAME);
    EXPECT_NEAR(surface->mesh->vertices[10 * 51 + 10].y, 40.0f * -0.495f, 1e-4f);
    renderer->endScene();
}

TEST_F(Effect15Test, DrawsInTheFrameLayerAndWaterPassesWithoutBlending)
{
    SmartPtr<Effect15> surface = makeSurface();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *surface, {PASS_FRAME | PASS_WATER | PASS_LAYER}));
    // The water bit draws in any combination; 16 and 1 only alone.
    for (int pass : {3, 6, 18, 17, 5, 20}) {
        renderer->beginScene();
        const int from = spy->mark();
        surface->render(nullptr, pass);
        EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from) > 0, (pass & PASS_WATER) != 0) << pass;
        renderer->endScene();
    }

    renderer->beginScene();
    const int from = spy->mark();
    surface->render(nullptr, PASS_FRAME);
    EXPECT_TRUE(effectChecks::restored(renderer));
    for (const auto& state : spy->renderStates(from))
        EXPECT_FALSE(state.first == RS_ALPHABLENDENABLE && state.second != 0) << "blending switched on";
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::DEFER_MODE}), (std::vector<std::string>{"deferMode 0", "deferMode 1"}));
    renderer->endScene();

    surface->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *surface, {0, false}));
}

// Flat and lit by a white chrome picture, the surface shows its own colour (0.55, 0.55, 0.99)
// where it covers the screen, and nothing elsewhere.
TEST_F(Effect15Test, TheSurfaceShowsItsColorUnderAWhiteChrome)
{
    SmartPtr<Effect15> surface = makeSurface();
    Matrix m;
    m.rotationX(-1.5707963f);
    m.scaleLocal(0.0005f);
    m.setTranslation(0.0f, 0.0f, 50.0f);
    surface->setMatrix(m);
    startFrame();
    surface->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> picture = endFrame();
    EXPECT_TRUE(pixels::meanNear(picture, width, pixels::fromFractions(0.35f, 0.35f, 0.65f, 0.65f, width, height),
                                 0.55 * 255, 0.55 * 255, 0.99 * 255, 2.0));
    const pixels::Rect covered{screenX(-0.25f), screenY(0.25f), screenX(0.25f) + 1, screenY(-0.25f) + 1};
    EXPECT_TRUE(pixels::darkOutside(picture, width, height, covered.grown(1)));
}
