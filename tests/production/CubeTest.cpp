#include "tests/production/CubeFixture.h"

#include "core/Frustum.h"
#include "core/IniFile.h"
#include "production/FrameProfile.h"
#include "render/EngineContext.h"
#include "render/RenderTarget.h"
#include "tests/support/AppHarness.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

class CubeTest : public CubeFixture {};

// The clock of a section (-1 for one this table does not know).
double sectionTime(Part* section)
{
    if (auto* s = dynamic_cast<Part1*>(section))
        return s->getTime();
    if (auto* s = dynamic_cast<Part2*>(section))
        return s->getTime();
    if (auto* s = dynamic_cast<Part3*>(section))
        return s->getTime();
    if (auto* s = dynamic_cast<Part4*>(section))
        return s->getTime();
    if (auto* s = dynamic_cast<Part5*>(section))
        return s->getTime();
    if (auto* s = dynamic_cast<Part6*>(section))
        return s->getTime();
    if (auto* s = dynamic_cast<BoxSphereSection*>(section))
        return s->getTime();
    if (auto* s = dynamic_cast<Part9*>(section))
        return s->getTime();
    if (auto* s = dynamic_cast<Part10*>(section))
        return s->getTime();
    if (auto* s = dynamic_cast<Part11*>(section))
        return s->getTime();
    if (auto* s = dynamic_cast<Part12*>(section))
        return s->getTime();
    return -1.0;
}

} // namespace

// The held notes choose the section: every section note is tested in a fixed order and the
// last held one wins; with none held the section stays.
TEST_F(CubeTest, HeldNotesChooseTheSection)
{
    makeCube();
    struct Case {
        std::vector<int> held;
        int section;
    };
    const Case steps[] = {
        {{}, 0},            // nothing ever played: Part1
        {{0, 1}, 7},        // Part8: note 1 is tested after note 0
        {{4, 5}, 3},        // Part4
        {{5, 7}, 4},        // Part5
        {{9}, 5},           // Part6
        {{}, 5},            // all released: Part6 stays
        {{2}, 1},           {{11}, 6}, {{3}, 8}, {{6}, 9}, {{8}, 10}, {{10}, 11},
        {{12, 14, 23}, 11}, // notes outside the table choose nothing
    };
    for (const Case& c : steps) {
        releaseAll();
        for (int n : c.held)
            cube->setNote(n, 64);
        const int from = spy->mark();
        frame();
        EXPECT_EQ(cube->getCurrentPart(), c.section) << c.held.size();
        EXPECT_GT(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0) << c.section;
    }
}

// Every render runs the choice, whatever the pass.
TEST_F(CubeTest, OtherPassesChooseTooAndAreHandedOn)
{
    makeCube();
    hold({7});
    int from = spy->mark();
    frame(PASS_GLOW);
    EXPECT_EQ(cube->getCurrentPart(), 4);
    // Part5 clears to opaque black in the glow's pass, and not at all in the water's.
    const std::vector<RendererSpy::Call> cleared = spy->find(RendererRequest::CLEAR, from);
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0].color.a, 1.0f);
    from = spy->mark();
    frame(PASS_WATER);
    EXPECT_EQ(spy->count(RendererRequest::CLEAR, from), 0);
}

// Faders 10 to 17 set the layers' values, read back from the layers.
TEST_F(CubeTest, FadersSetTheLayerValues)
{
    makeCube();
    struct Case {
        int fader;
        float value;
        Cube::LayerSlot slot;
        float layerValue;
    };
    for (const Case c : {Case{10, 0.0f, Cube::LAYER1, 2.0f}, Case{10, 1.0f, Cube::LAYER1, 0.0f},
                         Case{10, 0.25f, Cube::LAYER1, 1.5f}, Case{11, 0.5f, Cube::LAYER2, 0.5f},
                         Case{12, 0.25f, Cube::LAYER3, 0.25f}, Case{13, 0.75f, Cube::LAYER4, 0.75f},
                         Case{14, 1.0f, Cube::LAYER5, 1.0f}, Case{15, 0.125f, Cube::LAYER6, 0.125f},
                         Case{16, 0.5f, Cube::LAYERS1, 0.5f}, Case{16, 0.5f, Cube::LAYERS2, 0.5f},
                         Case{17, 1.0f, Cube::LOGO, 2.0f}, Case{17, 0.25f, Cube::LOGO, 0.5f}}) {
        faders.fill(255, 0.0f);
        faders.set(c.fader, c.value);
        frame();
        EXPECT_EQ(cube->getLayer(c.slot)->getValue(), c.layerValue) << c.fader << " at " << c.value;
    }
    // Layer1 is off at 2, the others off at 0 (the lyric layers are on at any value).
    faders.fill(255, 0.0f);
    frame();
    for (Cube::LayerSlot slot : {Cube::LAYER1, Cube::LAYER3, Cube::LAYER4, Cube::LAYER5, Cube::LAYER6, Cube::LOGO,
                                 Cube::END_SCREEN})
        EXPECT_FALSE(cube->getLayer(slot)->isActive()) << slot;
    EXPECT_TRUE(cube->getLayer(Cube::LAYERS1)->isActive());
    EXPECT_TRUE(cube->getLayer(Cube::LAYER2)->isActive()) << "its value never switches it";
}

// Note 5 let go after Part4 was drawn: the end screen gets 2.0 from that frame on, whatever
// follows.
TEST_F(CubeTest, TheEndScreenComesOnceNote5IsLetGoAfterPart4AndStays)
{
    makeCube();
    Layer* endScreen = cube->getLayer(Cube::END_SCREEN);
    hold({5});
    frame();
    EXPECT_TRUE(showProgress.part4Shown);
    EXPECT_EQ(endScreen->getValue(), 0.0f);
    releaseAll();
    frame();
    EXPECT_TRUE(showProgress.endScreenOn);
    EXPECT_EQ(endScreen->getValue(), 2.0f);
    for (std::vector<int> held : {std::vector<int>{0}, std::vector<int>{5}, std::vector<int>{}, std::vector<int>{7, 5}}) {
        releaseAll();
        for (int n : held)
            cube->setNote(n, 90);
        frame();
        EXPECT_EQ(endScreen->getValue(), 2.0f) << held.size();
    }
}

// Note 5 pressed and let go while a later-tested section note is held: Part4 is never drawn,
// so nothing ends.
TEST_F(CubeTest, Note5WithoutPart4DrawnDoesNotEndTheShow)
{
    makeCube();
    hold({7});
    frame();
    hold({5});
    frame();
    EXPECT_EQ(cube->getCurrentPart(), 4);
    cube->setNote(5, 0);
    frame();
    frame();
    EXPECT_FALSE(showProgress.part4Shown);
    EXPECT_FALSE(showProgress.endScreenOn);
    EXPECT_EQ(cube->getLayer(Cube::END_SCREEN)->getValue(), 0.0f);
}

// With waitForFader the frames are the clear colour alone (no section, no layer) until fader
// 13 first rises above 1e-7; bringing it back to 0 brings no wait back.
TEST_F(CubeTest, WaitForFaderHoldsTheFrameUntilFader13Moves)
{
    makeCube("waitForFader true");
    EXPECT_TRUE(cube->isWaitingForFader());
    faders.fill(255, 0.0f);
    // The flash has its value, but no layer is drawn, so it does not move towards it.
    faders.set(12, 1.0f);
    const Layer* flash = cube->getLayer(Cube::LAYER3);
    for (float f13 : {0.0f, 1e-8f}) {
        faders.set(13, f13);
        const int from = spy->mark();
        frame();
        EXPECT_EQ(targetClears(from), 1) << f13;
        EXPECT_TRUE(spy->find(RendererRequest::DRAW_TRIANGLES, from).empty()) << "no section";
        EXPECT_EQ(flash->getShown(), 0.0f) << "no layer";
        EXPECT_FALSE(showProgress.faderMoved);
    }
    faders.set(13, 0.01f);
    frame();
    EXPECT_TRUE(showProgress.faderMoved);
    faders.set(13, 0.0f);
    const int from = spy->mark();
    frame();
    EXPECT_GT(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0) << "Part1 draws";
    EXPECT_GT(flash->getShown(), 0.5f) << "the layers are drawn again";
}

TEST_F(CubeTest, WithoutTheKeyThereIsNoWait)
{
    makeCube();
    EXPECT_FALSE(cube->isWaitingForFader());
    const int from = spy->mark();
    frame();
    EXPECT_GT(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0) << "Part1 draws";
}

// While Layer4 fades, the frame's pass only clears where the section would be drawn; the
// section is drawn in the layer's own pass 16, and the other layers in both.
TEST_F(CubeTest, WhileTheFadeRunsTheSectionIsDrawnOnlyForItsPass)
{
    makeCube();
    faders.fill(255, 0.0f);
    faders.set(13, 0.5f);
    faders.set(12, 1.0f);
    faders.set(14, 1.0f);
    hold({2});
    const int from = spy->mark();
    FrameProfile::enable(true);
    FrameProfile::reset();
    frame();
    FrameProfile::enable(false);
    EXPECT_TRUE(cube->getLayer(Cube::LAYER4)->isActive());
    EXPECT_EQ(FrameProfile::calls(FrameProfile::SECTION), 1) << "Part2 in pass 16 only";
    EXPECT_EQ(FrameProfile::calls(FrameProfile::RERENDER), 1);
    // The layers before and after Layer4 are asked in both passes: each smooths twice.
    EXPECT_EQ(cube->getLayer(Cube::LAYER3)->getShown(), 0.75f);
    EXPECT_EQ(cube->getLayer(Cube::LAYER5)->getShown(), 0.75f);
    EXPECT_GE(targetClears(from), 1) << "the frame's pass clears instead of the section";
}

// Note 23 shows the names page last, over everything, in the frame's pass only.
TEST_F(CubeTest, Note23DrawsTheNamesPageLastInTheFramePassOnly)
{
    makeCube();
    auto* names = static_cast<LayerText*>(cube->getLayer(Cube::LAYER_TEXT));
    // The first page comes in in the second font.
    spy->name(names->getTextB()->fonts[0]->texture.get(), "names");
    auto namesDrawn = [&](int from) {
        const Seq seq = spy->sequence(from, -1, {RendererRequest::SET_TEXTURE, RendererRequest::DRAW_TRIANGLES});
        return std::count(seq.begin(), seq.end(), "setTexture 0 names") > 0;
    };
    int from = spy->mark();
    frame();
    EXPECT_FALSE(namesDrawn(from));
    hold({23});
    from = spy->mark();
    frame();
    const Seq seq = spy->sequence(from, -1, {RendererRequest::SET_TEXTURE, RendererRequest::DRAW_TRIANGLES});
    ASSERT_GE(seq.size(), 2u);
    EXPECT_EQ(seq[seq.size() - 2], "setTexture 0 names") << "the names are the frame's last draw";
    EXPECT_EQ(seq.back(), "draw");
    for (int pass : {PASS_WATER, PASS_GLOW, PASS_MIRROR, PASS_LAYER, PASS_SHADOW}) {
        from = spy->mark();
        frame(pass);
        EXPECT_FALSE(namesDrawn(from)) << pass;
    }
}

// Init makes every section and layer in order, each initialised at once and the layers set
// active; then the glow; the configuration's waitForFader; Part1 shown.
TEST_F(CubeTest, InitMakesEverythingInOrder)
{
    config(bundled);
    cube = new Cube(renderer);
    EXPECT_EQ(MainPart::getCurrent(), cube.get());
    cube->init();
    for (int slot = 0; slot < Cube::LAYER_COUNT; ++slot)
        EXPECT_TRUE(cube->getLayer(Cube::LayerSlot(slot))->isActive()) << slot;
    EXPECT_EQ(static_cast<Layers*>(cube->getLayer(Cube::LAYERS1))->getVariant(), 0);
    EXPECT_EQ(static_cast<Layers*>(cube->getLayer(Cube::LAYERS2))->getVariant(), 1);
    auto* logo = static_cast<LayerBitmap*>(cube->getLayer(Cube::LOGO));
    auto* endScreen = static_cast<LayerBitmap*>(cube->getLayer(Cube::END_SCREEN));
    EXPECT_TRUE(logo->isBlended());
    EXPECT_FALSE(endScreen->isBlended());
    ASSERT_NE(cube->getGlowEffect(), nullptr);
    EXPECT_EQ(cube->getGlowEffect()->getSourceTarget()->getWidth(), 128);
    EXPECT_EQ(cube->getCurrentPart(), 0);
    EXPECT_NE(LoadingScreen::current(), nullptr) << "the loading screen is up until precache";
    EXPECT_TRUE(capture.boxes().empty());
}

// The precache draws every object once with the loading bar moved after each (the names page
// laid out among them); then a clear, and the loading screen goes.
TEST_F(CubeTest, PrecacheDrawsEverythingOnceInItsOrder)
{
    config(bundled);
    cube = new Cube(renderer);
    cube->init();
    cube->setGlow(true);
    const int from = spy->mark();
    cube->precache();
    const auto* names = static_cast<LayerText*>(cube->getLayer(Cube::LAYER_TEXT));
    EXPECT_GT(names->getTextB()->fonts[0]->mesh->getTriangleCount(), 0) << "the first page was laid out";
    const std::vector<std::string> shape = spy->targetSequence(from);
    ASSERT_GE(shape.size(), 2u);
    EXPECT_EQ(shape.front(), "beginScene");
    EXPECT_EQ(shape[shape.size() - 2], "clear 3");
    EXPECT_EQ(shape.back(), "endScene");
    EXPECT_EQ(LoadingScreen::current(), nullptr);
    EXPECT_TRUE(capture.boxes().empty());
}

// Update hands the same step to the sections, in order, and to the layers.
TEST_F(CubeTest, UpdateOrder)
{
    makeCube();
    // Every layer that keeps time on.
    faders.fill(255, 0.0f);
    faders.set(10, 1.0f);
    faders.set(14, 1.0f);
    frame();
    cube->update(0.04);
    // Part9 runs on half time.
    for (int i = 0; i < Cube::SECTION_COUNT; ++i)
        EXPECT_EQ(sectionTime(cube->getSection(i)), i == 8 ? 0.02 : 0.04) << i;
    // The layers that keep time.
    EXPECT_EQ(static_cast<Layer1*>(cube->getLayer(Cube::LAYER1))->getTime(), 0.04);
    EXPECT_EQ(static_cast<Layer5*>(cube->getLayer(Cube::LAYER5))->getTime(), 0.04);
    EXPECT_EQ(static_cast<Layers*>(cube->getLayer(Cube::LAYERS1))->getTime(), 0.04);
    EXPECT_EQ(static_cast<Layers*>(cube->getLayer(Cube::LAYERS2))->getTime(), 0.04);
}

// The glow goes to sections 2 to 8 and 12; off lets it go and hands them null.
TEST_F(CubeTest, SetGlowHandsTheGlowToItsSections)
{
    for (bool on : {true, false}) {
        // Each cube a run of its own: the second would find Part11's wall built already.
        sectionRunState = SectionRunState();
        makeCube("", on);
        EXPECT_TRUE(capture.boxes().empty()) << on;
        EXPECT_EQ(cube->isGlowOn(), on);
        EXPECT_EQ(cube->getGlowEffect() != nullptr, on);
        for (int i = 0; i < Cube::SECTION_COUNT; ++i) {
            const bool takes = (i >= 1 && i <= 7) || i == 11;
            Part* section = cube->getSection(i);
            if (const auto* glowSection = dynamic_cast<GlowSection*>(section)) {
                EXPECT_TRUE(takes) << i;
                EXPECT_EQ(glowSection->hasGlow(), on) << i;
                EXPECT_EQ(glowSection->getGlow(), on ? cube->getGlowEffect() : nullptr) << i;
            } else {
                EXPECT_FALSE(takes) << i;
            }
        }
        cube.release();
    }
}

// Notes outside 0..49 read 0 and are not stored; faders outside the array read 0.0;
// setFader grows the array; the float value is 0.0 (no pulse).
TEST_F(CubeTest, InputSlotsStayInsideTheirArrays)
{
    makeCube();
    for (int i : {-1, 50, 1000, -100000}) {
        cube->setNote(i, 77);
        EXPECT_EQ(cube->getNote(i), 0) << i;
    }
    cube->setNote(49, 5);
    EXPECT_EQ(cube->getNote(49), 5);
    EXPECT_EQ(cube->getNote(48), 0);
    faders.empty();
    for (int i : {-1, 0, 13, 254, 255})
        EXPECT_EQ(cube->getFader(i), 0.0f) << i;
    cube->setFader(20, 0.5f);
    EXPECT_EQ(faders.size(), 21);
    EXPECT_EQ(cube->getFader(20), 0.5f);
    EXPECT_EQ(cube->getFader(21), 0.0f);
    EXPECT_EQ(cube->getFloatValue(), 0.0f);
    cube->setCurrentNote(61);
    EXPECT_EQ(cube->getCurrentNote(), 61);
    EXPECT_EQ(cube->getRenderer(), renderer);
    EXPECT_EQ(cube->getSection(12), nullptr);
    EXPECT_EQ(cube->getSection(-1), nullptr);
}

TEST_F(CubeTest, MouseSlotsKeepThePointerAndButtons)
{
    makeCube();
    cube->onMouseMove(0.25f, 0.75f);
    cube->onLeftButton(false);
    cube->onRightButton(false);
    cube->onMiddleButton(false);
    cube->onMouseMove(0.5f, 0.125f);
    EXPECT_TRUE(cube->getPointer().left);
    EXPECT_TRUE(cube->getPointer().middle);
    cube->onLeftButton(true);
    cube->onRightButton(true);
    cube->onMiddleButton(true);
    const Cube::Pointer& p = cube->getPointer();
    EXPECT_EQ(p.x, 0.5f);
    EXPECT_EQ(p.y, 0.125f);
    EXPECT_FALSE(p.left || p.middle || p.right);
    EXPECT_EQ(p.leftPressX, 0.25f);
    EXPECT_EQ(p.leftPressY, 0.75f);
    EXPECT_EQ(p.leftReleaseX, 0.5f);
    EXPECT_EQ(p.rightPressY, 0.75f);
    EXPECT_EQ(p.rightReleaseY, 0.125f);
}

// "screenShot.jpg" in the current directory: the frame scaled to 512 x 512.
TEST_F(CubeTest, ScreenShotWritesTheFrameAt512)
{
    makeCube();
    hold({5});
    frame();
    const std::vector<std::uint32_t> shown = readBack();
    TempDirectory here;
    char* kept = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(here.path().c_str()), 0);
    cube->screenShot();
    ASSERT_EQ(chdir(kept), 0);
    free(kept);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> shot = decodeJpeg(here.file("screenShot.jpg"), w, h);
    ASSERT_EQ(w, 512);
    ASSERT_EQ(h, 512);
    // Part4's fog colour in the corners, as the frame shows them.
    ASSERT_EQ(shown.size(), std::size_t(width * height));
    EXPECT_TRUE(colorNear(shown[0], 0xFF4C8099u, 3));
    EXPECT_TRUE(colorNear(shot[0], 0xFF000000u | shown[0], 12));
    EXPECT_TRUE(colorNear(shot[512 * 512 - 1], 0xFF000000u | shown[std::size_t(width * height - 1)], 12));
}

// Before init there is nothing to update, draw or hand the glow to.
TEST_F(CubeTest, BeforeInitTheFrameCallsDoNothing)
{
    cube = new Cube(renderer);
    const int from = spy->mark();
    cube->update(0.04);
    cube->setGlow(true);
    frame();
    cube->precache();
    EXPECT_TRUE(spy->find(RendererRequest::CLEAR, from).empty());
    EXPECT_EQ(cube->getSection(0), nullptr);
    EXPECT_EQ(cube->getLayer(Cube::LOGO), nullptr);
}

// Each section shows a picture of its own, not a plain clear: the notes of Part1 to Part12,
// under the application's projection.
TEST_F(CubeTest, TheSectionNotesShowPictures)
{
    makeCube();
    renderer->setFrustum(Frustum(-0.15f, -0.15f, 0.15f, 0.15f, 0.25f, 5500.0f, false));
    // Part4's note last: letting it go brings the end screen.
    for (int note : {0, 2, 4, 7, 9, 11, 1, 3, 6, 8, 10, 5}) {
        releaseAll();
        hold({note});
        cube->update(0.5);
        frame();
        const std::vector<std::uint32_t> shown = readBack();
        int darkest = 3 * 255, brightest = 0;
        for (std::uint32_t p : shown) {
            const int level = int((p >> 16) & 255) + int((p >> 8) & 255) + int(p & 255);
            darkest = std::min(darkest, level);
            brightest = std::max(brightest, level);
        }
        // Part3's additive tunnel under the glow comes near white, yet not flat.
        EXPECT_GT(brightest - darkest, 12) << "note " << note;
    }
}
