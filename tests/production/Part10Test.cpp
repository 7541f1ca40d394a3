#include "tests/production/SectionFixture.h"

#include "production/Part10.h"

#include <algorithm>
#include <cmath>

namespace {

class Part10Test : public SectionFixture {
protected:
    // The z of the tunnel copies one render placed (the box set's object transforms).
    std::vector<float> copiesAt(int from) const
    {
        std::vector<float> out;
        for (const RendererSpy::Call& c : spy->find(RendererRequest::OBJECT_TRANSFORM, from))
            if (c.matrix.m[3][0] == 0.0f && c.matrix.m[3][1] == 0.0f && c.matrix.m[0][0] == 1.0f)
                out.push_back(c.matrix.m[3][2]);
        return out;
    }
};

} // namespace

// 2000 boxes from four draws each, all on the diamond |X| + |Y| = 200, z in [0, 1600].
TEST_F(Part10Test, InitBuildsTheTunnelOnTheDiamond)
{
    SmartPtr<Part10> part;
    EXPECT_TRUE(takesDraws([&] { part = make<Part10>(); }, 8000));
    Effect34& tunnel = *part->getTunnel();
    ASSERT_EQ(tunnel.getCubeCount(), 2000);
    int crowded = 0;
    for (int n = 0; n < 2000; ++n) {
        const Vector c = boxCentre(tunnel, n);
        EXPECT_NEAR(std::fabs(c.x) + std::fabs(c.y), 200.0f, 0.01f) << n;
        EXPECT_GE(c.z, -0.01f) << n;
        EXPECT_LE(c.z, 1600.01f) << n;
        // d cubed: the boxes crowd at the start of each 400 segment.
        crowded += std::fmod(c.z, 400.0f) < 200.0f;
    }
    EXPECT_GT(crowded, 1600) << "(half of the segment holds 1/2^(1/3) = 79 % of the boxes)";

    // Draw order r, d, side, segment, as the table of sides places them.
    struct Case {
        float r, d;
        int side, segment;
        Vector expected;
    };
    for (const Case& c : {Case{0.0f, 0.0f, 0, 0, Vector(-0.5f, 0.0f, 0.0f)}, Case{1.0f, 1.0f, 0, 1, Vector(0.0f, 0.5f, 2.0f)},
                          Case{0.5f, 0.5f, 1, 2, Vector(0.25f, 0.25f, 2.125f)}, Case{1.0f, 0.0f, 2, 3, Vector(0.0f, -0.5f, 3.0f)},
                          Case{0.0f, 0.0f, 3, 0, Vector(0.5f, 0.0f, 0.0f)}})
        EXPECT_TRUE(sameVector(Part10::tunnelPoint(c.r, c.d, c.side, c.segment), c.expected)) << c.side;
    engineSrand(5);
    const float r = randomUnit(), d = randomUnit();
    const int side = randomBelow(4), segment = randomBelow(4);
    engineSrand(5);
    SmartPtr<Part10> again = make<Part10>();
    EXPECT_TRUE(sameVector(boxCentre(*again->getTunnel(), 0), Part10::tunnelPoint(r, d, side, segment) * 400.0f, 0.05f));
}

// Three copies 1600 apart: at 0 at -1900, -300 and 1300; just after 0 the middle one is near
// 1300 and falls back to -300 at 7 s.
TEST_F(Part10Test, TheCopiesStreamTowardsTheCamera)
{
    SmartPtr<Part10> part = make<Part10>();
    struct Case {
        float t, base;
    };
    for (const Case& c : {Case{0.0f, -300.0f}, Case{0.001f, 1300.0f}, Case{3.5f, 500.0f}, Case{7.0f, -300.0f}, Case{10.5f, 500.0f}})
        EXPECT_NEAR(part->tunnelBase(c.t), c.base, 1.0f) << c.t;
    // The box set draws in passes 1, 16 and those with the glow bit.
    for (int pass : {1, 4, 16}) {
        const int from = spy->mark();
        draw(*part, pass);
        EXPECT_EQ(copiesAt(from), (std::vector<float>{-1900.0f, -300.0f, 1300.0f})) << pass;
    }
    part->update(3.5);
    const int from = spy->mark();
    draw(*part);
    const std::vector<float> z = copiesAt(from);
    ASSERT_EQ(z.size(), 3u);
    EXPECT_NEAR(z[0], -1100.0f, 0.5f);
    EXPECT_NEAR(z[1], 500.0f, 0.5f);
    EXPECT_NEAR(z[2], 2100.0f, 0.5f);
}

// The states of every pass, then the clear to black.
TEST_F(Part10Test, EveryPassSetsItsStatesAndClearsToBlack)
{
    SmartPtr<Part10> part = make<Part10>();
    for (int pass : {1, 2, 4, 16, 32}) {
        const int from = spy->mark();
        draw(*part, pass);
        const std::vector<std::string> states = spy->sequence(from, -1, {RendererRequest::RENDER_STATE, RendererRequest::CLEAR});
        const auto clear = std::find_if(states.begin(), states.end(), [](const std::string& s) { return s.rfind("clear", 0) == 0; });
        ASSERT_NE(clear, states.end()) << pass;
        const std::vector<std::string> before(states.begin(), clear);
        for (const char* wanted : {"renderState CULLMODE=2", "renderState ZFUNC=3", "renderState ZWRITEENABLE=1", "renderState LIGHTING=0"})
            EXPECT_NE(std::find(before.begin(), before.end(), wanted), before.end()) << wanted << " in pass " << pass;
        const std::vector<RendererSpy::Call> clears = spy->find(RendererRequest::CLEAR, from);
        EXPECT_EQ(clears.front().value, 7u);
        EXPECT_EQ(clears.front().color.r + clears.front().color.g + clears.front().color.b, 0.0f);
    }
}

// With note 14 the spheres join only in odd passes and 16 (of those, in the passes they draw
// in); the branches jump to a fresh offset (three draws, z, y, x) at every render call in
// every pass while note 16 is held.
TEST_F(Part10Test, NotesAddSpheresAndShakenBranches)
{
    SmartPtr<Part10> part = make<Part10>();
    for (int pass : {1, 2, 4, 8, 16, 32}) {
        int from = spy->mark();
        draw(*part, pass);
        const int plain = spy->count(RendererRequest::DRAW_TRIANGLES, from) + spy->count(RendererRequest::DRAW_LINES, from);
        hold(14);
        from = spy->mark();
        draw(*part, pass);
        const int spheres = spy->count(RendererRequest::DRAW_TRIANGLES, from) + spy->count(RendererRequest::DRAW_LINES, from);
        const bool shown = (pass & 1) != 0 || pass == 16;
        if (shown)
            EXPECT_GT(spheres, plain) << pass;
        else
            EXPECT_EQ(spheres, plain) << pass;
        release(14);
    }
    hold(16);
    // Passes the branches themselves do not draw in: the jitter's three draws and no more.
    for (int pass : {2, 8, 32})
        EXPECT_TRUE(takesDraws([&] { draw(*part, pass); }, 3)) << pass;
    engineSrand(8);
    const float z = 100.0f * randomUnit() - 50.0f;
    const float y = 100.0f * randomUnit() - 50.0f;
    const float x = 100.0f * randomUnit() - 50.0f;
    engineSrand(8);
    const int from = spy->mark();
    draw(*part);
    bool found = false;
    for (const RendererSpy::Call& c : spy->find(RendererRequest::OBJECT_TRANSFORM, from))
        found = found || sameVector(c.matrix.getTranslation(), Vector(x, y, z), 1e-4f);
    EXPECT_TRUE(found) << "the branches at (x, y, z)";
    release(16);
    EXPECT_TRUE(takesDraws([&] { draw(*part); }, 0));
}

// Presses change nothing; each release steps to the next fixed eye; four return to shot 0.
TEST_F(Part10Test, ReleasesStepTheFourFixedEyes)
{
    SmartPtr<Part10> part = make<Part10>();
    const Vector eyes[4] = {Vector(0, -100, -300), Vector(-100, 0, -150), Vector(0, 100, -200), Vector(0, 100, -150)};
    for (int shot = 0; shot < 4; ++shot) {
        part->update(0.3);
        int from = spy->mark();
        draw(*part);
        const std::vector<Vector> set = eyesSet(from);
        ASSERT_EQ(set.size(), 1u);
        EXPECT_TRUE(sameVector(set[0], eyes[shot])) << shot;
        hold(12);
        draw(*part);
        draw(*part, PASS_LAYER);
        EXPECT_EQ(part->getShot(), shot) << "a press changes nothing";
        release(12);
        draw(*part, PASS_GLOW);
        EXPECT_EQ(part->getShot(), (shot + 1) % 4);
    }
}

// precache: the spheres once on their own, then the section.
TEST_F(Part10Test, PrecacheDrawsTheSpheresThenTheSection)
{
    SmartPtr<Part10> part = make<Part10>();
    const int from = spy->mark();
    renderer->beginScene();
    part->precache();
    renderer->endScene();
    const std::vector<std::string> seq = spy->sequence(from, -1, {RendererRequest::CLEAR, RendererRequest::DRAW_TRIANGLES});
    ASSERT_FALSE(seq.empty());
    EXPECT_EQ(seq.front().rfind("draw", 0), 0u) << "the spheres before the section's clear";
    EXPECT_EQ(std::count(seq.begin(), seq.end(), "clear 7"), 1);
    EXPECT_EQ(part->getTime(), 0.0);
}
