// What the sections draw and switch: Part1's pulse, flash, flight and rings; the notes that
// switch fog, overlay, sky box, tunnel, torus and the spike copy; the clears by pass; Part4's
// scene, restart and light; Part12's trails advanced per render call.
#include "production/Part1.h"
#include "production/Part12.h"
#include "production/Part2.h"
#include "production/Part3.h"
#include "production/Part4.h"
#include "production/Part5.h"
#include "production/Part6.h"
#include "production/Part7.h"
#include "production/Part8.h"
#include "production/Part9.h"
#include "production/Part10.h"
#include "production/Part11.h"
#include "render/EngineContext.h"
#include "scene/nodes/OneCamera.h"
#include "scene/nodes/OneTimer.h"
#include "scene/mesh/RM_Texture.h"
#include "tests/production/SectionFixture.h"

namespace {

class SectionDrawTest : public SectionFixture {
protected:
    // Whether the texture of that name was bound since `from`.
    bool bound(const char* textureName, int from)
    {
        const void* texture = RM_Texture::global().getTexture(textureName).get();
        for (const RendererSpy::Call& call : spy->find(RendererRequest::SET_TEXTURE, from))
            if (call.object == texture)
                return true;
        return false;
    }
    bool boundObject(const void* object, int from)
    {
        for (const RendererSpy::Call& call : spy->find(RendererRequest::SET_TEXTURE, from))
            if (call.object == object)
                return true;
        return false;
    }
    static bool sameColor(const Color& a, const Color& b)
    {
        return std::fabs(a.r - b.r) < 1e-6f && std::fabs(a.g - b.g) < 1e-6f && std::fabs(a.b - b.b) < 1e-6f &&
               std::fabs(a.a - b.a) < 1e-6f;
    }
};

const Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const Color kFog(0.3f, 0.5f, 0.6f, 1.0f);

} // namespace

// ---------------------------------------------------------------------------------------------
// Part1

TEST(Part1Pulse, TheFloatValueStretchesInItsSteps)
{
    struct Row {
        float f, p1, p2;
    };
    for (const Row& row : {Row{11.5f, 1.3f, 1.0f}, Row{27.5f, 1.3f, 1.0f}, Row{43.5f, 1.3f, 1.0f},
                           Row{12.5f, 1.0f, 1.3f}, Row{4.5f, 1.0f, 1.3f}, Row{0.5f, 1.3f, 1.0f},
                           Row{2.5f, 1.3f, 1.0f}, Row{1.5f, 1.0f, 1.0f}, Row{7.25f, 1.0f, 1.0f},
                           Row{0.0f, 1.0f, 1.0f}, Row{-11.5f, 1.0f, 1.0f}, Row{12.0f, 1.0f, 1.15f}}) {
        const Part1::Pulse p = Part1::pulse(row.f);
        EXPECT_NEAR(p.p1, row.p1, 1e-5f) << row.f;
        EXPECT_NEAR(p.p2, row.p2, 1e-5f) << row.f;
    }
    // The stretch works on the view's rows: y by p1, x by p2.
    const Matrix plain = Part1::view(Vector(-400, 0, -200), Vector(0, 0, 500), 0.0f);
    const Matrix pulsed = Part1::view(Vector(-400, 0, -200), Vector(0, 0, 500), 11.5f);
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(pulsed.m[1][c], plain.m[1][c] * 1.3f, 1e-4f);
        EXPECT_EQ(pulsed.m[0][c], plain.m[0][c]);
        EXPECT_EQ(pulsed.m[2][c], plain.m[2][c]);
    }
}

TEST(Part1Motion, LettersFlyAndRingsGrow)
{
    EXPECT_NEAR(Part1::letterPosition(0, 2.5f).z, 0.0f, 1e-4f);
    EXPECT_NEAR(Part1::letterPosition(8, 22.5f).z, 0.0f, 1e-3f);
    EXPECT_NEAR(Part1::letterPosition(3, 0.0f).z, 2000.0f, 1e-4f);
    for (int i = 0; i < 10; ++i) {
        const Matrix m = Part1::tunnelTransform(i, 10, 0.0);
        EXPECT_NEAR(m.m[0][0], 0.5f + 0.09f * float(i), 1e-5f) << i;
        EXPECT_NEAR(m.m[1][1], 0.5f + 0.09f * float(i), 1e-5f) << i;
        EXPECT_EQ(m.m[2][2], 1.0f);
    }
    // Ring 5 of 10 has turned by 1.5 t / 3 = 1 radian at t = 2.
    const Matrix m = Part1::tunnelTransform(5, 10, 2.0);
    const float s = 0.5f + 0.45f;
    EXPECT_NEAR(m.m[0][0], s * std::cos(1.0f), 1e-5f);
    EXPECT_NEAR(m.m[0][1], s * std::sin(1.0f), 1e-5f);
    EXPECT_NEAR(Part1::tunnelScroll(0), 0.4f, 1e-6f);
    EXPECT_NEAR(Part1::tunnelScroll(9), 0.4f * 2.8f, 1e-6f);
    EXPECT_EQ(Part1::letterName(0), "QV-LOGO1Q");
    EXPECT_EQ(Part1::letterName(8), "QV-LOGO1T");
}

TEST_F(SectionDrawTest, Part1FlashesOnNote14AndFadesPerUpdate)
{
    auto part1 = make<Part1>();
    EXPECT_EQ(part1->getLetterCount(), 9);
    hold(14);
    part1->update(0.04);
    part1->update(0.04);
    EXPECT_TRUE(sameColor(part1->getBackground()->getColor(), Color(1, 1, 1, 1)));
    part1->update(0.04);
    EXPECT_TRUE(sameColor(part1->getBackground()->getColor(), Color(1, 1, 1, 1)));
    release(14);
    std::vector<float> levels;
    for (int i = 0; i < 30; ++i) {
        part1->update(0.04);
        levels.push_back(part1->getBackground()->getColor().r);
    }
    float expected = 1.0f;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (expected > 0.0001f) {
            EXPECT_NEAR(levels[i], expected, 1e-5f) << i;
            if (i + 1 < levels.size())
                expected *= 0.7f;
        } else {
            EXPECT_EQ(levels[i], levels[i - 1]) << "the last colour stays, " << i;
        }
    }
    EXPECT_LE(part1->getFlash(), 0.0001f);
    // The letters stand where their flight puts them.
    EXPECT_NEAR(part1->getLetter(0)->getPosition().z, 500.0f - 200.0f * float(part1->getTime()), 1e-2f);
}

// Letters only in passes 1 and 16; the rings in every pass; the clear colour in every pass.
TEST_F(SectionDrawTest, Part1DrawsLettersInTheFrameAndLayerPassesOnly)
{
    auto part1 = make<Part1>();
    part1->update(0.5);
    for (int pass : {PASS_FRAME, PASS_WATER, PASS_GLOW, PASS_MIRROR, PASS_LAYER}) {
        const int before = spy->mark();
        draw(*part1, pass);
        const int withLetters = spy->count(RendererRequest::DRAW_TRIANGLES, before);
        EXPECT_EQ(clearColors(before).size(), 1u) << pass;
        // Effect10 draws in 1, 2 and 16; the letters add nine draws in 1 and 16.
        const int expected = (pass == PASS_FRAME || pass == PASS_LAYER) ? 19 : pass == PASS_WATER ? 10 : 0;
        EXPECT_EQ(withLetters, expected) << pass;
    }
}

// ---------------------------------------------------------------------------------------------
// Part2 and Part3: fog, overlay, sky box, tunnel, torus

TEST_F(SectionDrawTest, Part2Note14LiftsTheFogAndNote16ShowsTheOverlay)
{
    auto part2 = make<Part2>();
    part2->update(0.1);
    for (int pass : {PASS_FRAME, PASS_GLOW, PASS_LAYER}) {
        int from = spy->mark();
        draw(*part2, pass);
        EXPECT_TRUE(fogOn(from)) << pass;
        EXPECT_FALSE(bound("bump2", from)) << pass;
        hold(14);
        from = spy->mark();
        draw(*part2, pass);
        EXPECT_FALSE(fogOn(from)) << pass;
        release(14);
    }
    hold(16);
    for (int pass : {PASS_FRAME, PASS_LAYER}) {
        const int from = spy->mark();
        draw(*part2, pass);
        EXPECT_TRUE(bound("bump2", from)) << pass;
    }
    release(16);
    const int from = spy->mark();
    draw(*part2);
    EXPECT_FALSE(bound("bump2", from));
    EXPECT_TRUE(bound("farbverl1", from)) << "the sky box";
}

TEST_F(SectionDrawTest, Part3NotesSwitchFogSkyTunnelAndTorus)
{
    auto part3 = make<Part3>();
    part3->update(0.1);
    int from = spy->mark();
    draw(*part3);
    EXPECT_TRUE(fogOn(from));
    EXPECT_TRUE(bound("farbverl1", from));
    EXPECT_TRUE(bound("dimensionfog_alpha", from)) << "the tunnel";
    EXPECT_TRUE(part3->getTunnel()->running);

    hold(16);
    from = spy->mark();
    draw(*part3);
    EXPECT_FALSE(fogOn(from));
    EXPECT_FALSE(bound("farbverl1", from));
    release(16);

    hold(15);
    from = spy->mark();
    draw(*part3);
    EXPECT_FALSE(part3->getTunnel()->running);
    EXPECT_FALSE(bound("dimensionfog_alpha", from)) << "stopped before its draw";
    release(15);
    draw(*part3);
    EXPECT_TRUE(part3->getTunnel()->running);

    // The torus in every pass while note 14 is held: its cube or its texture.
    Effect3* torus = part3->getTorus();
    for (int pass : {PASS_FRAME, PASS_GLOW, PASS_MIRROR, PASS_LAYER}) {
        from = spy->mark();
        draw(*part3, pass);
        EXPECT_FALSE(boundObject(torus->cubeMap.get(), from) || boundObject(torus->texture.get(), from)) << pass;
        hold(14);
        from = spy->mark();
        draw(*part3, pass);
        EXPECT_TRUE(boundObject(torus->cubeMap.get(), from) || boundObject(torus->texture.get(), from)) << pass;
        release(14);
    }
}

// Part3's own precache draws the torus once besides the section.
TEST_F(SectionDrawTest, Part3PrecacheDrawsTheTorusOnce)
{
    auto part3 = make<Part3>();
    const int from = spy->mark();
    renderer->beginScene();
    part3->precache();
    renderer->endScene();
    EXPECT_TRUE(boundObject(part3->getTorus()->cubeMap.get(), from));
}

// The glow: handed odd passes and 16 by the sections that draw it, never by Part5.
TEST_F(SectionDrawTest, TheGlowIsDrawnInOddPassesAnd16)
{
    SmartPtr<Glow> glow = makeGlow();
    auto part2 = make<Part2>();
    auto part5 = make<Part5>();
    part2->setGlow(glow);
    part5->setGlow(glow);
    EXPECT_TRUE(part2->hasGlow());
    EXPECT_TRUE(part5->hasGlow());
    for (int pass : {PASS_FRAME, PASS_WATER, PASS_LAYER}) {
        owner->forget();
        draw(*part2, pass);
        // The glow asks the running main part for its sources in pass 4; handed pass 16 it
        // draws nothing itself.
        const bool glowPass = pass == PASS_FRAME;
        EXPECT_EQ(owner->nested().size() + owner->received().size() > 0, glowPass) << pass;
        owner->forget();
        draw(*part5, pass);
        EXPECT_TRUE(owner->received().empty()) << pass;
    }
    part2->setGlow(SmartPtr<Glow>());
    EXPECT_FALSE(part2->hasGlow());
    owner->forget();
    draw(*part2);
    EXPECT_TRUE(owner->received().empty());
}

// ---------------------------------------------------------------------------------------------
// Part4

TEST_F(SectionDrawTest, Part4ClearsByPass)
{
    auto part4 = make<Part4>();
    ASSERT_NE(part4->getScene(), nullptr);
    part4->update(0.5);
    struct Row {
        int pass;
        bool clears;
        Color color;
    };
    for (const Row& row : {Row{PASS_FRAME, true, kFog}, Row{PASS_LAYER, true, kFog}, Row{PASS_GLOW, true, kBlack},
                           Row{PASS_WATER, false, kBlack}, Row{PASS_MIRROR, false, kBlack},
                           Row{PASS_SHADOW, false, kBlack}}) {
        const int from = spy->mark();
        draw(*part4, row.pass);
        const std::vector<Color> cleared = clearColors(from);
        ASSERT_EQ(cleared.size(), row.clears ? 1u : 0u) << row.pass;
        if (row.clears) {
            EXPECT_TRUE(sameColor(cleared[0], row.color)) << row.pass;
        }
    }
    // On screen: the corners show the fog colour, the middle the arch.
    const std::vector<std::uint32_t> frame = picture(*part4);
    EXPECT_TRUE(pixels::meanNear(frame, width, pixels::fromFractions(0.0f, 0.0f, 0.15f, 0.15f, width, height), 0.3 * 255,
                                 0.5 * 255, 0.6 * 255, 4.0));
}

// Note 12 restarts the scene's animation at the section's time, only while it is drawn.
TEST_F(SectionDrawTest, Part4RestartsItsSceneOnAPressWhileDrawn)
{
    auto part4 = make<Part4>();
    MeshContainer* scene = part4->getScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_GT(scene->getOneTimerCount(), 0);
    OneTimer& timer = *scene->getOneTimer(0);
    const float cycle = timer.getCycleInterval();
    ASSERT_GT(cycle, 0.0f);
    part4->update(cycle * 0.25);
    EXPECT_NEAR(timer.getFraction(), 0.25f, 1e-4f);
    // Pressed and let go between renders: nothing.
    hold(12);
    part4->update(0.0);
    release(12);
    draw(*part4);
    part4->update(0.0);
    EXPECT_NEAR(timer.getFraction(), 0.25f, 1e-4f);
    // Pressed while drawn: the animation starts again now.
    hold(12);
    draw(*part4);
    draw(*part4, PASS_GLOW);
    part4->update(0.0);
    EXPECT_NEAR(timer.getFraction(), 0.0f, 1e-4f);
    part4->update(cycle * 0.5);
    draw(*part4);
    part4->update(0.0);
    EXPECT_NEAR(timer.getFraction(), 0.5f, 1e-4f) << "held: no second restart";
}

// The view is the scene's first camera; the ambient light stays the clear colour with the
// glow and is white without.
TEST_F(SectionDrawTest, Part4SeesThroughTheSceneCameraAndLightsByTheGlow)
{
    auto part4 = make<Part4>();
    ASSERT_NE(part4->getScene(), nullptr);
    part4->setGlow(makeGlow());
    part4->update(1.0);
    const int from = spy->mark();
    draw(*part4);
    ASSERT_EQ(views(from).size(), 1u);
    EXPECT_TRUE(sameMatrix(views(from)[0], part4->getScene()->getOneCamera(0)->getMatrix(), 1e-4f));
    EXPECT_TRUE(sameColor(part4->getAmbient()->getColor(), Color(0, 0, 0, 0)));
    EXPECT_FALSE(fogOn(spy->mark())) << "nothing after";
    EXPECT_EQ(spy->pendingRenderState(RS_FOGENABLE), 0u) << "fog off again at the end";
    part4->setGlow(SmartPtr<Glow>());
    draw(*part4);
    EXPECT_TRUE(sameColor(part4->getAmbient()->getColor(), Color(1, 1, 1, 1)));
}

// Without its scene (the loader has reported it) the section clears and draws nothing of it.
TEST_F(SectionDrawTest, Part4WithoutItsSceneClearsAndGoesOn)
{
    baseDirectory = dir.path().c_str();
    auto part4 = make<Part4>();
    EXPECT_EQ(part4->getScene(), nullptr);
    EXPECT_FALSE(capture.boxes().empty()) << "the loader's report";
    part4->update(0.04);
    hold(12);
    const int from = spy->mark();
    draw(*part4);
    part4->update(0.04);
    EXPECT_EQ(clearColors(from).size(), 1u);
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0);
}

// ---------------------------------------------------------------------------------------------
// Part5 and Part6

TEST_F(SectionDrawTest, Part5Note14ClearsInEveryPassWithTheSecondPass)
{
    auto part5 = make<Part5>();
    part5->update(0.1);
    for (int pass : {1, 2, 4, 8, 16, 32, 3}) {
        int from = spy->mark();
        draw(*part5, pass);
        const bool clears = (pass & 1) || pass == PASS_LAYER || (pass & PASS_GLOW);
        EXPECT_EQ(clearColors(from).size(), clears ? 1u : 0u) << pass;
        EXPECT_FALSE(part5->getSpikes()->secondPass) << pass;
        hold(14);
        from = spy->mark();
        draw(*part5, pass);
        ASSERT_EQ(clearColors(from).size(), 1u) << pass;
        EXPECT_TRUE(sameColor(clearColors(from)[0], kBlack));
        EXPECT_TRUE(part5->getSpikes()->secondPass) << pass;
        release(14);
    }
    draw(*part5, PASS_WATER);
    EXPECT_FALSE(part5->getSpikes()->secondPass) << "off from the next call";
}

TEST_F(SectionDrawTest, Part6ClearsToTheFogInOddPassesAndBlackOtherwise)
{
    auto part6 = make<Part6>();
    part6->update(0.1);
    for (int pass : {1, 3, 2, 4, 8, 16, 32}) {
        const int from = spy->mark();
        draw(*part6, pass);
        const std::vector<Color> cleared = clearColors(from);
        ASSERT_EQ(cleared.size(), 1u) << pass;
        EXPECT_TRUE(sameColor(cleared[0], (pass & 1) ? kFog : kBlack)) << pass;
        EXPECT_EQ(spy->pendingRenderState(RS_FOGENABLE), 1u) << "the fog stays on, " << pass;
    }
    // The glow's pass: only the metaballs draw, in the middle; the border stays black.
    draw(*part6, PASS_GLOW);
    const std::vector<std::uint32_t> glowSources = readBack();
    EXPECT_TRUE(pixels::meanNear(glowSources, width, pixels::fromFractions(0.0f, 0.0f, 0.1f, 0.1f, width, height), 0, 0,
                                 0, 2.0));
}

// ---------------------------------------------------------------------------------------------
// Part12

// Every render call advances the trails by the last step; update leaves them.
TEST_F(SectionDrawTest, Part12AdvancesItsTrailsPerRenderCall)
{
    auto part12 = make<Part12>();
    ASSERT_EQ(part12->getPointerCount(), 4);
    ASSERT_EQ(part12->getLightCount(), 3);
    part12->update(0.04);
    EXPECT_EQ(part12->getLastStep(), 0.04f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(part12->getPointer(i)->time, 0.0) << i;
    draw(*part12, PASS_FRAME);
    draw(*part12, PASS_GLOW);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(part12->getPointer(i)->time, 0.08, 1e-6) << i;
    // Another section on screen: the trails stand while the clock and the lattice run on.
    const double latticeTime = part12->getLattice()->time;
    for (int frame = 0; frame < 5; ++frame)
        part12->update(0.04);
    EXPECT_NEAR(part12->getTime(), 0.24, 1e-9);
    EXPECT_NEAR(part12->getLattice()->time, latticeTime + 0.2, 1e-9);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(part12->getPointer(i)->time, 0.08, 1e-6) << i;
}

// The three lights are switched on anew in every render, after the lights went off.
TEST_F(SectionDrawTest, Part12SwitchesItsLightsOnInEveryRender)
{
    auto part12 = make<Part12>();
    part12->update(0.04);
    for (int pass : {PASS_FRAME, PASS_GLOW}) {
        const int from = spy->mark();
        draw(*part12, pass);
        const std::vector<std::string> lights = spy->sequence(from, -1, {RendererRequest::LIGHTS, RendererRequest::LIGHT});
        ASSERT_FALSE(lights.empty()) << pass;
        EXPECT_EQ(lights.front(), "disableLights") << pass;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(part12->getLight(i)->isEnabled()) << i;
        const std::vector<Color> cleared = clearColors(from);
        ASSERT_EQ(cleared.size(), 1u);
        EXPECT_TRUE(sameColor(cleared[0], kBlack));
    }
}

// The clears by pass, seen on screen: the corners of the picture each section leaves in the
// frame target after one render in that pass (the target painted red first, so a pass that
// does not clear shows it). Part6's tunnel fills the screen: it and the metaballs are
// stopped here, so its picture is the clear alone. So is Part5's spike star: its spikes lie
// where the random generator puts them, a corner too.
TEST_F(SectionDrawTest, ClearsByPassOnScreen)
{
    auto part4 = make<Part4>();
    auto part5 = make<Part5>();
    auto part6 = make<Part6>();
    ASSERT_NE(part4->getScene(), nullptr);
    part4->update(0.5);
    part5->update(0.5);
    part6->update(0.5);
    part5->getSpikes()->setRunning(false);
    part6->getTunnel()->setRunning(false);
    part6->getMetaballs()->setRunning(false);
    struct Row {
        const char* what;
        Part* section;
        int pass;
        Color corner;
    };
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    const Row rows[] = {
        {"Part4", part4.get(), PASS_FRAME, kFog},  {"Part4", part4.get(), PASS_LAYER, kFog},
        {"Part4", part4.get(), PASS_GLOW, kBlack}, {"Part4", part4.get(), PASS_WATER, red},
        {"Part5", part5.get(), PASS_FRAME, kBlack}, {"Part5", part5.get(), PASS_LAYER, kBlack},
        {"Part5", part5.get(), PASS_GLOW, kBlack}, {"Part5", part5.get(), PASS_WATER, red},
        {"Part5", part5.get(), PASS_MIRROR, red},  {"Part6", part6.get(), PASS_FRAME, kFog},
        {"Part6", part6.get(), PASS_GLOW, kBlack}, {"Part6", part6.get(), PASS_LAYER, kBlack},
    };
    for (const Row& row : rows) {
        clearTarget(renderer->getTarget().get(), red);
        draw(*row.section, row.pass);
        const std::vector<std::uint32_t> shown = readBack();
        for (const pixels::Rect& corner : {pixels::fromFractions(0.0f, 0.0f, 0.1f, 0.1f, width, height),
                                           pixels::fromFractions(0.9f, 0.9f, 1.0f, 1.0f, width, height)}) {
            const pixels::Means m = pixels::mean(shown, width, corner);
            EXPECT_TRUE(pixels::meanNear(shown, width, corner, row.corner.r * 255, row.corner.g * 255,
                                         row.corner.b * 255, 4.0))
                << row.what << " pass " << row.pass;
            EXPECT_NEAR(m.a, 255.0, 1.0) << row.what << " pass " << row.pass << ": opaque";
        }
    }
}

// On a data set without their files (the loaders have reported each) every section still
// updates and draws through the passes without a fault.
TEST_F(SectionDrawTest, SectionsWithoutTheirFilesStillRun)
{
    baseDirectory = dir.path().c_str();
    auto part1 = make<Part1>();
    auto part2 = make<Part2>();
    auto part3 = make<Part3>();
    auto part4 = make<Part4>();
    auto part5 = make<Part5>();
    auto part6 = make<Part6>();
    auto part7 = make<Part7>();
    auto part8 = make<Part8>();
    auto part9 = make<Part9>();
    auto part10 = make<Part10>();
    auto part11 = make<Part11>();
    auto part12 = make<Part12>();
    EXPECT_FALSE(capture.boxes().empty()) << "the loaders' reports";
    SmartPtr<Glow> glow = makeGlow();
    const std::vector<GlowSection*> glowing = {part2.get(), part3.get(), part4.get(), part5.get(),
                                               part6.get(), part7.get(), part8.get(), part12.get()};
    for (GlowSection* section : glowing)
        section->setGlow(glow);
    for (int note : {12, 14, 15, 16})
        hold(note);
    const std::vector<Part*> all = {part1.get(), part2.get(), part3.get(), part4.get(), part5.get(), part6.get(),
                                    part7.get(), part8.get(), part9.get(), part10.get(), part11.get(), part12.get()};
    for (Part* section : all) {
        section->update(0.04);
        const int from = spy->mark();
        for (int pass : {PASS_FRAME, PASS_WATER, PASS_GLOW, PASS_LAYER})
            draw(*section, pass);
        section->update(0.04);
        EXPECT_FALSE(clearColors(from).empty());
    }
    renderer->beginScene();
    part3->precache();
    part9->precache();
    part10->precache();
    part11->precache();
    renderer->endScene();
}
