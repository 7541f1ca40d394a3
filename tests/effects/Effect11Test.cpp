#include "effects/Effect11.h"
#include "scene/mesh/Mesh.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class Effect11Test : public EffectFixture {
protected:
    SmartPtr<Effect11> makeFadeIn(uint32_t imageColor = 0xFF808080u, uint32_t maskColor = 0xFFC8C8C8u)
    {
        writeJpeg("picture", 64, 64, imageColor);
        writeJpeg("mask", 32, 32, maskColor);
        SmartPtr<Effect11> e = new Effect11(renderer);
        e->init("picture", "mask");
        return e;
    }
    // A mask whose columns hold 0, 127 and 255 in turn (blue byte; red and green contradict it).
    static void stripedMask(Effect11& e)
    {
        static const uint32_t values[3] = {0xFFFFFF00u, 0xFF00007Fu, 0xFF0000FFu};
        for (int j = 0; j <= 50; ++j)
            for (int i = 0; i <= 50; ++i)
                e.mask->getPixels()[j * 51 + i] = values[i % 3];
    }
    static float levelAt(Effect11& e, int i, int j) { return e.mesh->getColor(51 * j + i).r; }
    static std::pair<float, float> uv(Effect11& e, int i, int j)
    {
        const TextureVertex& t = e.mesh->getTextureVertexSet(0)->getVertex(51 * j + i);
        return {t.coords[0], t.coords[1]};
    }
};

} // namespace

TEST_F(Effect11Test, InitLoadsTheMaskAtOnePixelPerVertexAndBuildsTheGrid)
{
    SmartPtr<Effect11> e = makeFadeIn();
    ASSERT_TRUE(e->mask);
    EXPECT_EQ(e->mask->getWidth(), 51);
    EXPECT_EQ(e->mask->getHeight(), 51);
    const Mesh& mesh = *e->mesh;
    EXPECT_EQ(mesh.getVertexCount(), 2601);
    EXPECT_EQ(mesh.getColorCount(), 2601);
    EXPECT_EQ(mesh.getTriangleCount(), 5000);
    EXPECT_NE(mesh.getMeshDisplay(), nullptr);
    EXPECT_TRUE(e->meshDirty);
    // Vertex (column i, row j) is index 51 j + i; the grid spans +-0.5 at depth 50.
    const Vector& corner = e->mesh->getVertex(51 * 50 + 50);
    EXPECT_NEAR(corner.getX(), 0.5f, 1e-6f);
    EXPECT_NEAR(corner.getY(), -0.5f, 1e-6f);
    EXPECT_EQ(corner.getZ(), 50.0f);
    EXPECT_NEAR(e->mesh->getVertex(51 * 10 + 20).getX(), -0.5f + 20.0f / 50.0f, 1e-6f);
    EXPECT_NEAR(e->mesh->getVertex(51 * 10 + 20).getY(), 0.5f - 10.0f / 50.0f, 1e-6f);
}

// Level = mask - 1 + amount in 0..1: at amount 0 all is dark (even the mask's white), the
// white comes first as the amount rises, 1 shows the mask's own brightness, 2 everything. A
// vertex at full level rests at its grid coordinate.
TEST_F(Effect11Test, TheAmountAgainstTheMaskSetsEachVertexLevel)
{
    SmartPtr<Effect11> e = makeFadeIn();
    stripedMask(*e);
    struct Case {
        float amount;
        float levels[3]; // of mask 0, 127, 255
    };
    for (const Case& c :
         {Case{0.0f, {0.0f, 0.0f, 0.0f}}, Case{0.25f, {0.0f, 0.0f, 0.25f}}, Case{1.0f, {0.0f, 127.0f / 255.0f, 1.0f}},
          Case{1.5f, {0.5f, 127.0f / 255.0f + 0.5f, 1.0f}}, Case{2.0f, {1.0f, 1.0f, 1.0f}},
          Case{3.5f, {1.0f, 1.0f, 1.0f}}, Case{-1.0f, {0.0f, 0.0f, 0.0f}}}) {
        SCOPED_TRACE(c.amount);
        e->setBlend(c.amount);
        for (int i = 0; i < 6; ++i) {
            for (int j : {0, 17, 50}) {
                EXPECT_NEAR(levelAt(*e, i, j), c.levels[i % 3], 1e-6f) << i << "," << j;
                EXPECT_EQ(e->mesh->getColor(51 * j + i).a, 1.0f);
            }
        }
        if (c.amount >= 2.0f) {
            for (int i = 0; i < 6; ++i) {
                EXPECT_NEAR(uv(*e, i, 9).first, float(i) / 50.0f, 1e-6f);
                EXPECT_NEAR(uv(*e, i, 9).second, 9.0f / 50.0f, 1e-6f);
            }
        }
        EXPECT_TRUE(e->meshDirty);
    }
}

// A vertex at level 0 circles its grid coordinate at one cell's radius (1/50), its phase
// 3 time + k / 9 with k = 3 j + i.
TEST_F(Effect11Test, ADarkVertexCirclesWithTheRadiusOfOneCell)
{
    SmartPtr<Effect11> e = makeFadeIn();
    stripedMask(*e);
    for (double t : {0.0, 0.4, 1.3}) {
        e->time = t;
        e->setBlend(0.0f);
        for (const std::pair<int, int>& v : {std::pair<int, int>{0, 0}, {3, 1}, {6, 40}}) {
            const int i = v.first, j = v.second;
            SCOPED_TRACE(std::to_string(t) + " at " + std::to_string(i) + "," + std::to_string(j));
            ASSERT_EQ(levelAt(*e, i, j), 0.0f);
            const double a = 3.0 * t + (3.0 * j + i) / 9.0;
            const float du = uv(*e, i, j).first - float(i) / 50.0f;
            const float dv = uv(*e, i, j).second - float(j) / 50.0f;
            EXPECT_NEAR(du, std::sin(a) / 50.0, 1e-6);
            EXPECT_NEAR(dv, std::cos(a) / 50.0, 1e-6);
            EXPECT_NEAR(std::hypot(du, dv), 1.0 / 50.0, 1e-6);
        }
    }
}

TEST_F(Effect11Test, DrawsInTheFrameAndLayerPassesOnly)
{
    SmartPtr<Effect11> e = makeFadeIn();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {PASS_FRAME | PASS_LAYER}));
}

// The image is added over the whole target: amount 2 adds all of it, amount 1 as much as the
// mask's grey (200 of 255), amount 0 nothing.
TEST_F(Effect11Test, TheAmountDecidesHowMuchOfTheImageIsAdded)
{
    SmartPtr<Effect11> e = makeFadeIn(0xFF808080u, 0xFFC8C8C8u);
    struct Case {
        float amount;
        double added;
    };
    for (const Case& c : {Case{2.0f, 128.0}, Case{1.0f, 128.0 * 200.0 / 255.0}, Case{0.0f, 0.0}}) {
        SCOPED_TRACE(c.amount);
        e->setBlend(c.amount);
        startFrame(0xFF202020u);
        Matrix camera;
        camera.rotationZ(0.5f);
        camera.setTranslation(10.0f, 20.0f, -300.0f);
        renderer->setViewTransform(camera);
        e->render(nullptr, PASS_FRAME);
        const std::vector<uint32_t> picture = endFrame();
        const double expected = 32.0 + c.added;
        EXPECT_TRUE(pixels::meanNear(picture, width, pixels::Rect{0, 0, width, height}, expected, expected, expected, 3.0));
        EXPECT_LE(pixels::brightest(picture, width, pixels::Rect{0, 0, width, height}), int(expected) + 3);
    }
    EXPECT_TRUE(effectChecks::restored(renderer, true));
}

// Stopped: nothing drawn, and the wobble stands because the clock does.
TEST_F(Effect11Test, StoppedItDrawsNothingAndTheWobbleFreezes)
{
    SmartPtr<Effect11> e = makeFadeIn();
    stripedMask(*e);
    e->update(0.5);
    e->setBlend(0.0f);
    const std::pair<float, float> before = uv(*e, 3, 1);
    e->setRunning(false);
    e->update(0.7);
    EXPECT_DOUBLE_EQ(e->time, 0.5);
    e->setBlend(0.0f);
    EXPECT_EQ(uv(*e, 3, 1), before);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {0}));
    e->setRunning(true);
    e->update(0.7);
    e->setBlend(0.0f);
    EXPECT_NE(uv(*e, 3, 1), before);
}
