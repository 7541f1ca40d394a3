#include "effects/Effect21.h"
#include "scene/mesh/Mesh.h"
#include "tests/effects/DrawStates.h"
#include "tests/support/EffectFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using drawStates::States;

class Effect21Test : public EffectFixture {
protected:
    SmartPtr<Effect21> makeTunnel()
    {
        writeJpeg("dimensionfog_alpha", 64, 64, 0xFF808080u);
        SmartPtr<Effect21> e = new Effect21(renderer);
        e->init();
        spy->name(e->texture.get(), "fog");
        return e;
    }
    static Effect21TunnelDesc at(float x, float y)
    {
        Effect21TunnelDesc a;
        a.x = x;
        a.y = y;
        a.radius = 150.0f;
        a.strength = 70.0f;
        a.phase = 0.0f;
        return a;
    }
    std::vector<RendererSpy::Call> renderedWorlds(Effect21& e, int pass = PASS_FRAME)
    {
        renderer->beginScene();
        const int from = spy->mark();
        e.render(nullptr, pass);
        std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
        renderer->endScene();
        return worlds;
    }
};

bool sameRotation(const Matrix& a, const Matrix& b)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(a.m[i][j] - b.m[i][j]) > 1e-6f)
                return false;
    return true;
}

} // namespace

// One 10 x 10 tile of 800 x 800 with colours and normals per vertex, and three attractors
// placed at time 0: 1/1.7 of the half size out, a third of a turn apart, reach 150, pull 70.
TEST_F(Effect21Test, InitBuildsTheTileAndPlacesThreeAttractors)
{
    SmartPtr<Effect21> e = makeTunnel();
    const Mesh& mesh = *e->mesh;
    EXPECT_EQ(mesh.getVertexCount(), 121);
    EXPECT_EQ(mesh.getNormalCount(), 121);
    EXPECT_EQ(mesh.getColorCount(), 121);
    EXPECT_EQ(mesh.getTriangleCount(), 200);
    EXPECT_NE(mesh.getMeshDisplay(), nullptr);
    EXPECT_TRUE(e->dirty);
    EXPECT_EQ(e->time, 0.0);
    ASSERT_EQ(e->attractors.getSize(), 3);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const double phase = k * 2.0 * M_PI / 3.0;
        EXPECT_NEAR(e->attractors[k].x, std::sin(phase) * 400.0 / 1.7, 1e-3);
        EXPECT_NEAR(e->attractors[k].y, std::cos(phase) * 400.0 / 1.7, 1e-3);
        EXPECT_EQ(e->attractors[k].radius, 150.0f);
        EXPECT_EQ(e->attractors[k].strength, 70.0f);
        EXPECT_EQ(e->attractors[k].phase, 0.0f);
    }
    // The shaped tile lies in the x-z plane: vertex (row i, column j) at x = 80 j - 400,
    // z = 80 i - 400.
    EXPECT_EQ(mesh.vertices[0].getX(), -400.0f);
    EXPECT_EQ(mesh.vertices[0].getZ(), -400.0f);
    EXPECT_EQ(mesh.vertices[11 * 3 + 7].getX(), 160.0f);
    EXPECT_EQ(mesh.vertices[11 * 3 + 7].getZ(), -160.0f);
}

// Far from every attractor a point stays flat, at shade 0.25 and u 0.01; at one attractor's
// centre (the others far) its pull alone, 70 / 3, sinks the point and darkens it fully.
TEST_F(Effect21Test, TheAttractorsPullShadeAndSwirlThePoint)
{
    const Effect21TunnelDesc three[3] = {at(0.0f, 0.0f), at(300.0f, 0.0f), at(0.0f, -300.0f)};
    struct Case {
        const char* what;
        float x, z;
        float pull, shade;
    };
    for (const Case& c : {Case{"far", 200.0f, 200.0f, 0.0f, 0.25f}, Case{"at the first", 0.0f, 0.0f, 70.0f / 3.0f, 0.0f},
                          Case{"75 from the first", 75.0f, 0.0f, 35.0f / 3.0f, 0.25f * (1.0f - 35.0f / 45.0f)},
                          Case{"at the edge of the reach", -150.0f, 0.0f, 0.0f, 0.25f}}) {
        SCOPED_TRACE(c.what);
        const Effect21::Shape s = Effect21::shape(three, 3, c.x, c.z);
        EXPECT_NEAR(s.pull, c.pull, 1e-5f);
        EXPECT_NEAR(s.height, -10.0f * c.pull * c.pull, 1e-3f);
        EXPECT_NEAR(s.shade, c.shade, 1e-6f);
        EXPECT_NEAR(s.u, c.pull / 5.0f + 0.01f, 1e-6f);
    }
    // Swirl: the mean of phase + sin(atan2(X - x, Z - y)).
    Effect21TunnelDesc turned[3] = {at(0.0f, 0.0f), at(0.0f, 0.0f), at(0.0f, 0.0f)};
    for (Effect21TunnelDesc& a : turned)
        a.phase = 0.5f;
    const Effect21::Shape s = Effect21::shape(turned, 3, 100.0f, 100.0f);
    EXPECT_NEAR(s.v, 0.5 + std::sin(std::atan2(100.0, 100.0)), 1e-6);
    EXPECT_EQ(Effect21::shape(turned, 0, 0.0f, 0.0f).pull, 0.0f) << "no attractors, no pull";
}

// update marks the tile and runs the clock at a third; stopped, neither.
TEST_F(Effect21Test, UpdateMarksTheTileAndRunsAtAThird)
{
    SmartPtr<Effect21> e = makeTunnel();
    renderedWorlds(*e);
    EXPECT_FALSE(e->dirty);
    e->update(0.3);
    EXPECT_TRUE(e->dirty);
    EXPECT_NEAR(e->time, 0.1, 1e-12);
    // The next render rebuilds from the attractors' new places.
    renderedWorlds(*e);
    EXPECT_FALSE(e->dirty);
    EXPECT_NEAR(e->attractors[1].x, std::sin(0.1 / (2.0 / 2.0) + 2.0 * M_PI / 3.0) * 400.0 / 1.7, 1e-3);
    EXPECT_NEAR(e->attractors[2].phase, 0.025f, 1e-6f);
    e->setRunning(false);
    e->update(0.3);
    EXPECT_FALSE(e->dirty);
    EXPECT_NEAR(e->time, 0.1, 1e-12);
}

// 225 places, each drawn as the floor (no turn) and then the ceiling (half a turn about x),
// 800 apart, moved along z by time x 600 modulo 800.
TEST_F(Effect21Test, DrawsFloorAndCeilingAtEveryPlaceScrolledAlongZ)
{
    SmartPtr<Effect21> e = makeTunnel();
    e->time = 2.0;
    const std::vector<RendererSpy::Call> worlds = renderedWorlds(*e);
    ASSERT_EQ(worlds.size(), 450u);
    Matrix flip;
    flip.rotationX(3.1415927f);
    const float offset = std::fmod(1200.0f, 800.0f);
    for (size_t n = 0; n < worlds.size(); ++n) {
        const Matrix& w = worlds[n].matrix;
        ASSERT_TRUE(sameRotation(w, n % 2 == 0 ? Matrix() : flip)) << n;
        const int place = int(n / 2);
        const int a = place / 15 - 7, b = place % 15 - 7;
        ASSERT_EQ(w.getTranslation().getX(), 800.0f * float(b)) << n;
        ASSERT_EQ(w.getTranslation().getY(), 0.0f) << n;
        ASSERT_NEAR(w.getTranslation().getZ(), 800.0f * float(a) + offset, 1e-3f) << n;
    }
    renderer->beginScene();
    const int from = spy->mark();
    e->render(nullptr, PASS_GLOW);
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 450);
    renderer->endScene();
}

TEST_F(Effect21Test, TheScrollWrapsEvery800Units)
{
    SmartPtr<Effect21> e = makeTunnel();
    struct Case {
        double time;
        float offset;
    };
    for (const Case& c : {Case{0.0, 0.0f}, Case{1.0, 600.0f}, Case{4.0 / 3.0, 0.0f}, Case{1.5, 100.0f},
                          Case{-1.0 / 6.0, 700.0f}}) {
        SCOPED_TRACE(c.time);
        e->time = c.time;
        EXPECT_NEAR(e->offsetZ(), c.offset, 1e-2f);
        EXPECT_GE(e->offsetZ(), 0.0f);
        EXPECT_LT(e->offsetZ(), 800.0f);
    }
}

TEST_F(Effect21Test, DrawsInTheFrameGlowAndLayerPassesOnly)
{
    SmartPtr<Effect21> e = makeTunnel();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {PASS_FRAME | PASS_GLOW | PASS_LAYER}));
    e->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {0}));
}

// Added at once, unlit, without culling, the texture on stage 0; afterwards CULLMODE CCW,
// BLENDOP ADD and the usual restore.
TEST_F(Effect21Test, DrawsAddedWithoutCullingAndPutsTheStatesBack)
{
    SmartPtr<Effect21> e = makeTunnel();
    renderer->beginScene();
    const int from = spy->mark();
    e->render(nullptr, PASS_FRAME);
    EXPECT_TRUE(drawStates::beforeFirstDraw(
        *spy, from, drawStates::oneOneUnlit({{RS_BLENDOP, BLENDOP_ADD}, {RS_CULLMODE, CULL_NONE}}),
        std::vector<std::string>{"setTexture 0 fog", "deferMode 0"}));
    EXPECT_TRUE(drawStates::endsWith(
        *spy, from, States{{RS_CULLMODE, CULL_CCW}, {RS_BLENDOP, BLENDOP_ADD}, {RS_ZWRITEENABLE, 1}, {RS_ALPHABLENDENABLE, 0}}));
    EXPECT_TRUE(effectChecks::restored(renderer));
    renderer->endScene();
}
