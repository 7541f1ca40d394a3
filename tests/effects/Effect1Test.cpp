/*
 * Tests an effect that draws one stack of ten textured square planes three times, once unturned
 * and once turned a quarter about x and about y, at a position that drifts against a slowly
 * wandering direction and wraps every 200 units. A fixture builds and initialises the effect,
 * names it and its texture for the renderer spy, and collects the world matrices of one render.
 * The tests check the built mesh, the drift of one update, the wrap, the passes and states of the
 * draws, and the brightness the additive planes give on black.
 */
#include "core/MathHelpers.h"
#include "effects/Effect1.h"
#include "scene/mesh/Mesh.h"
#include "tests/effects/Approx.h"
#include "tests/effects/DrawStates.h"
#include "tests/effects/MeshSummary.h"
#include "tests/effects/SpyQueries.h"
#include "tests/support/EffectFixture.h"
#include "tests/support/ScreenProjection.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

class Effect1Test : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        writeJpeg("pattern_alpha", 8, 8, 0xFFFFFFFFu);
    }
    // The names let the spy's log show the texture as "pattern", as the expected "setTexture 0
    // pattern" in the pass test needs.
    SmartPtr<Effect1> make()
    {
        SmartPtr<Effect1> e = new Effect1(renderer);
        e->init();
        spy->name(e.get(), "effect1");
        spy->name(e->texture.get(), "pattern");
        return e;
    }
    // World matrices of the draws of one render.
    std::vector<Matrix> drawWorlds(Effect1& e, int pass)
    {
        renderer->beginScene();
        // Only transforms requested after this mark count, so calls from init or earlier scenes
        // stay out of the result.
        const int from = spy->mark();
        e.render(nullptr, pass);
        renderer->endScene();
        std::vector<Matrix> out;
        for (const RendererSpy::Call& c : spy->find(RendererRequest::OBJECT_TRANSFORM, from))
            out.push_back(c.matrix);
        return out;
    }
};

} // namespace

TEST_F(Effect1Test, TenPlanesOfTwoThousandWithFiftyRepeats)
{
    // Constructed but not initialised, the direction still holds its constructor value; after init
    // it reads 0 in x.
    SmartPtr<Effect1> fresh = new Effect1(renderer);
    EXPECT_EQ(fresh->direction.x, 1.0f);
    SmartPtr<Effect1> e = make();
    EXPECT_EQ(e->time, 0.0);
    EXPECT_EQ(e->direction.x, 0.0f);
    EXPECT_TRUE(e->texture);
    Mesh& mesh = *e->mesh;
    EXPECT_EQ(MeshSummary::of(mesh), (MeshSummary{40, 0, 20, 1, false, true, false}));
    EXPECT_NEAR(mesh.getColor(0).getR(), 0.08f, 1e-7f);
    EXPECT_TRUE(mesh.getMeshDisplay());
    TextureVertexSet& uv = *mesh.getTextureVertexSet(0);
    // Plane k has corners at plus or minus 1000 in x and y and sits at z = 100 k, so the ten
    // planes span z 0 to 900; UVs run 0 to 50 across the 2000 units, repeating the texture fifty
    // times under the wrap addressing checked in the pass test.
    const float corners[4][2] = {{-1000, 1000}, {1000, 1000}, {1000, -1000}, {-1000, -1000}};
    const float uvs[4][2] = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
    for (int k : {0, 4, 9}) {
        for (int c = 0; c < 4; ++c) {
            const Vector& v = mesh.getVertex(4 * k + c);
            EXPECT_EQ(v.x, corners[c][0]);
            EXPECT_EQ(v.y, corners[c][1]);
            EXPECT_EQ(v.z, 100.0f * float(k));
            EXPECT_EQ(uv.getVertex(4 * k + c).coords[0], uvs[c][0]);
            EXPECT_EQ(uv.getVertex(4 * k + c).coords[1], uvs[c][1]);
        }
        // Each plane's second triangle closes its quad over corners 2, 3 and 0 of its four
        // vertices, with the single colour 0.
        const Triangle& second = mesh.getTriangle(2 * k + 1);
        EXPECT_EQ(std::vector<int>(second.vertices, second.vertices + 3), (std::vector<int>{4 * k + 2, 4 * k + 3, 4 * k}));
        EXPECT_EQ(second.colors[0], 0);
    }
}

// One update of dt moves the lattice 300 dt against the wandering direction.
TEST_F(Effect1Test, DriftTable)
{
    const struct {
        double start, dt;
    } cases[] = {{0.0, 0.02}, {1.0, 0.5}, {7.25, 0.016}, {40.0, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        SmartPtr<Effect1> e = make();
        e->time = c.start;
        e->position.set(10.0f, -20.0f, 30.0f);
        e->update(c.dt);
        // The update advances the clock before taking the direction, so it is computed at start +
        // dt: for start 1.0 and dt 0.5, t = 1.5 and the lattice moves 150 units against the
        // normalised (sin 1.5, cos(15/13), sin(15/17)).
        const float t = float(c.start + c.dt);
        Vector d(std::sin(t), std::cos(10.0f * t / 13.0f), std::sin(10.0f * t / 17.0f));
        d.normalize();
        const float step = 300.0f * float(c.dt);
        EXPECT_NEAR(e->position.x, 10.0f - step * d.x, 1e-3f);
        EXPECT_NEAR(e->position.y, -20.0f - step * d.y, 1e-3f);
        EXPECT_NEAR(e->position.z, 30.0f - step * d.z, 1e-3f);
        EXPECT_NEAR(e->direction.x, d.x, 1e-5f);
        // The w component carries the angle 10 t / 23 wrapped into one turn of 2 pi.
        EXPECT_NEAR(e->direction.w, std::fmod(10.0f * t / 23.0f, 6.2831855f), 1e-4f);
    }
    // Stopped: the clock and the lattice stay.
    SmartPtr<Effect1> e = make();
    e->setRunning(false);
    e->update(1.0);
    EXPECT_EQ(e->time, 0.0);
    EXPECT_TRUE(e->position.x == 0.0f && e->position.y == 0.0f && e->position.z == 0.0f);
}

// Positions 200 apart on any axis give the same three world matrices: across z, turned a
// quarter about x, a quarter about y, each at the wrapped position.
TEST_F(Effect1Test, PositionsTwoHundredApartLookTheSame)
{
    SmartPtr<Effect1> e = make();
    // Each coordinate wraps into [0, 200): -30 gives 170, 250 gives 50 and 1234.5 gives 34.5, the
    // point p checked below; shifts of 200, -400 and 1800 must land on the same point.
    e->position.set(-30.0f, 250.0f, 1234.5f);
    const std::vector<Matrix> first = drawWorlds(*e, PASS_FRAME);
    ASSERT_EQ(first.size(), 3u);
    for (const Vector& shift : {Vector(200.0f, 0.0f, 0.0f), Vector(0.0f, -400.0f, 0.0f), Vector(0.0f, 0.0f, 1800.0f)}) {
        SmartPtr<Effect1> moved = make();
        moved->position = e->position + shift;
        const std::vector<Matrix> other = drawWorlds(*moved, PASS_FRAME);
        ASSERT_EQ(other.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(approx::near(first[size_t(i)], other[size_t(i)], 1e-3f)) << i;
    }
    const Vector p(170.0f, 50.0f, 34.5f);
    Matrix x, y;
    // A quarter turn in float; the first draw is unturned, the second turned about x, the third
    // about y, each translated to the wrapped point.
    x.rotationX(1.5707964f);
    y.rotationY(1.5707964f);
    const Matrix expected[3] = {Matrix(), x, y};
    for (int i = 0; i < 3; ++i) {
        Matrix m = expected[i];
        m.setTranslation(p);
        EXPECT_TRUE(approx::near(first[size_t(i)], m, 1e-3f)) << i;
    }
}

TEST_F(Effect1Test, ThreeDrawsInPassesOneFourAndSixteen)
{
    SmartPtr<Effect1> e = make();
    // Expected gating: draws in the frame, glow and layer passes only.
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {PASS_FRAME | PASS_GLOW | PASS_LAYER}));
    for (int pass : {PASS_FRAME, PASS_GLOW, PASS_LAYER}) {
        renderer->beginScene();
        const int from = spy->mark();
        e->render(nullptr, pass);
        EXPECT_EQ(spyQueries::draws(*spy, from).size(), 3u) << pass;
        // Before the first draw the one-one unlit blend states, the texture on stage 0 and defer
        // mode 0 must be set; wrap addressing on both axes then lets UVs up to 50 repeat the
        // texture.
        EXPECT_TRUE(drawStates::beforeFirstDraw(*spy, from, drawStates::oneOneUnlit(),
                                                {"setTexture 0 pattern", "deferMode 0"}));
        EXPECT_EQ(spy->pendingTextureState(0, TSS_ADDRESSU), uint32_t(TADDRESS_WRAP));
        EXPECT_EQ(spy->pendingTextureState(0, TSS_ADDRESSV), uint32_t(TADDRESS_WRAP));
        EXPECT_TRUE(effectChecks::restored(renderer));
        renderer->endScene();
    }
    e->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *e, {0, false}));
}

// Seen along z, the ten planes across z add their 0.08 each onto black: about 200 of 255
// wherever no turned plane lies edge-on.
TEST_F(Effect1Test, TenPlanesAddUpOnBlack)
{
    useFrame(64, 64);
    SmartPtr<Effect1> e = make();
    startFrame();
    // Orthographic view from z = -2000 along +z with a 400-unit extent, so the unturned planes
    // face the camera and lie over each other.
    screen::orthoLookAt(*renderer, Vector(0.0f, 0.0f, -2000.0f), Vector(0.0f, 1.0f, 0.0f), 400.0f);
    e->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> image = endFrame();
    // Between the turned stacks' edges (planes y = 0 .. -900 and x = 0 .. 900).
    const screen::Point a = screen::project(*renderer, Vector(-80.0f, 80.0f, 0.0f), width, height);
    const screen::Point b = screen::project(*renderer, Vector(-20.0f, 20.0f, 0.0f), width, height);
    const pixels::Rect region{std::min(a.px(), b.px()), std::min(a.py(), b.py()), std::max(a.px(), b.px()),
                              std::max(a.py(), b.py())};
    // Each plane adds 0.08 of 255, truncated to 20, so ten give 200; the check allows 8 either
    // way.
    const int level = 10 * int(0.08f * 255.0f);
    EXPECT_TRUE(pixels::meanNear(image, width, region, level, level, level, 8));
}
