#include "tests/modes/ModeFixture.h"

#include "core/MathHelpers.h"
#include "effects/Effect20.h"
#include "modes/Demo2.h"
#include "modes/PresentationFade.h"
#include "modes/TextObjects.h"
#include "modes/TimingScriptFile.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneMesh.h"

#include <cstdlib>


namespace {

// The fog colour in levels: (0.735, 0.661, 0.093).

// Where the stand-in scene lands in the 160 x 120 frame seen through its camera. The bars
// cover a tenth of the height and a little more (the orthographic scale of 2.003): rows
// 0-11 and 108-119, the edge rows in part.
const pixels::Rect kTopBar{0, 0, 160, 11};
const pixels::Rect kBottomBar{0, 109, 160, 120};
// The columns of "rotes_bar" (it reaches through the top bar), with a margin.
constexpr int kBarLeft = 92, kBarRight = 152;
const pixels::Rect kBarInTopBar{100, 0, 145, 12};
// The text on Sign01, and an empty patch of the background.
const pixels::Rect kSign01{15, 24, 72, 40};
const pixels::Rect kBackground{10, 93, 40, 105};

class Demo2Test : public ModeFixture {
protected:
    void SetUp() override
    {
        ModeFixture::SetUp();
        Demo2::forgetBookmark();
    }
    void TearDown() override
    {
        Demo2::forgetBookmark();
        ModeFixture::TearDown();
    }

    Demo2* presentation(const std::string& keys = "")
    {
        configure(keys + "loadedObject \"presentScene\"\nuseFirstFileCam true\n");
        Demo2* mode = start<Demo2>();
        setLcgRandomState(3);
        return mode;
    }

    static bool dark(std::uint32_t p) { return red(p) < 8 && green(p) < 8 && blue(p) < 8; }

    // The first frame of a presentation whose text-object file is texts (the timing script a
    // single end), with what its start said in capture.
    std::vector<std::uint32_t> firstFrameWithTexts(const char* texts)
    {
        TempDirectory dir;
        // The overlay's fonts from the data set's misc folder.
        for (const char* font : {"FONT1.rlc", "FONT2.rlc"})
            dir.write(std::string("misc/") + font, readWholeFile(std::string(DATAGEN_TREE) + "data/misc/" + font));
        dir.write("misc/texte.txt", texts);
        dir.write("misc/script.txt", "0 end\n");
        capture.clear();
        Demo2* d = presentation("miscPath \"" + dir.path() + "misc/\"\n");
        d->update(0.04);
        std::vector<std::uint32_t> first = frame();
        d->update(0.04);
        frame();
        return first;
    }

    static int index(MeshContainer& scene, const char* name)
    {
        for (int i = 0; i < scene.getOneMeshCount(); ++i)
            if (scene.getOneMesh(i) && scene.getOneMesh(i)->getName() == name)
                return i;
        return -1;
    }
};

} // namespace

TEST(PresentationFade, FractionAndArrival)
{
    const struct {
        float start;
        float duration;
        double now;
        float t;
        bool arrived;
    } cases[] = {
        {0.0f, 0.0f, 0.0, 1.0f, true},       {5.0f, 1e-7f, 0.0, 1.0f, true},   {0.0f, 2.0f, 1.0, 0.5f, false},
        {1.0f, 2.0f, 0.0, -0.5f, false},     {0.0f, 2.0f, 2.0, 1.0f, true},    {0.0f, 1.0f, 0.9999999, 1.0f, true},
        {0.0f, 1.0f, 0.99999, 0.99999f, false}, {0.0f, 1.0f, 7.0, 1.0f, true},
    };
    for (const auto& c : cases) {
        bool arrived = !c.arrived;
        EXPECT_FLOAT_EQ(PresentationFade::fraction(c.start, c.duration, c.now, arrived), c.t) << c.now;
        EXPECT_EQ(arrived, c.arrived) << c.now;
    }
    Fade<float> fade;
    fade.set(6.0f);
    fade.to = 10.0f;
    fade.duration = 4.0f;
    EXPECT_FLOAT_EQ(fade.advance(2.0), 8.0f);
    EXPECT_FLOAT_EQ(fade.from, 6.0f);
    EXPECT_FLOAT_EQ(fade.advance(4.0), 10.0f);
    // Arrived: the target became the start value.
    EXPECT_FLOAT_EQ(fade.from, 10.0f);
    EXPECT_FLOAT_EQ(fade.advance(1.0), 10.0f);
}

// Black bars over the top and bottom tenth (the red bar drawn over the top one), the fog
// colour behind the scene, and the first text on Sign01 from the first frame.
TEST_F(Demo2Test, LetterboxBackgroundAndFirstText)
{
    Demo2* d = presentation();
    ASSERT_NE(d->getScene(), nullptr);
    d->update(0.04);
    const std::vector<std::uint32_t> f = frame();
    for (const pixels::Rect& bar : {kTopBar, kBottomBar})
        for (int y = bar.y0; y < bar.y1; ++y)
            for (int x = bar.x0; x < bar.x1; ++x)
                if (bar.y0 != 0 || x < kBarLeft || x >= kBarRight) {
                    ASSERT_TRUE(dark(f[size_t(y * kWidth + x)])) << x << "," << y;
                }
    for (int y = kBarInTopBar.y0; y < kBarInTopBar.y1; ++y)
        for (int x = kBarInTopBar.x0; x < kBarInTopBar.x1; ++x)
            ASSERT_FALSE(dark(f[size_t(y * kWidth + x)])) << x << "," << y;
    EXPECT_TRUE(pixels::meanNear(f, kWidth, kBackground, kFogR, kFogG, kFogB, 3.0));

    int lettered = 0;
    for (int y = kSign01.y0; y < kSign01.y1; ++y)
        for (int x = kSign01.x0; x < kSign01.x1; ++x)
            lettered += std::abs(blue(f[size_t(y * kWidth + x)]) - int(kFogB)) > 40;
    EXPECT_GT(lettered, 60);

    // Other passes clear to black.
    const std::vector<std::uint32_t> glowPass = frame(PASS_GLOW, 0xFF808080u);
    EXPECT_TRUE(pixels::meanNear(glowPass, kWidth, kBackground, 0.0, 0.0, 0.0, 2.0));
    EXPECT_TRUE(capture.boxes().empty());
}

// Letters the font lacks are left blank, said once when the mode loads, as is a block on an
// object the scene lacks: "HeLLO" draws as "H LLO" does.
TEST_F(Demo2Test, LettersTheFontLacksAreLeftBlankAndNamedOnce)
{
    std::vector<std::uint32_t> frames[2];
    const char* texts[2] = {"Sign01 {\n \"HeLLO\" 0 0 0\n}\nSign03 { \"X\" 0 0 0 }\n", "Sign01 { \"H LLO\" 0 0 0 }\n"};
    for (int run = 0; run < 2; ++run) {
        frames[run] = firstFrameWithTexts(texts[run]);
        EXPECT_TRUE(capture.boxes().empty());
        const int said = run == 0 ? 1 : 0;
        EXPECT_EQ(capture.userCount("texte.txt line 2: Sign01: \"HeLLO\": the font has no e; it is left blank"), said);
        EXPECT_EQ(capture.userCount("texte.txt line 4: Sign03 is no object of the scene presentScene, its texts are "
                                    "shown nowhere; did you mean Sign01?"),
                  said);
    }
    EXPECT_EQ(differing(frames[0], frames[1], pixels::Rect{0, 0, kWidth, kHeight}, 0), 0);
    int lettered = 0;
    for (int y = kSign01.y0; y < kSign01.y1; ++y)
        for (int x = kSign01.x0; x < kSign01.x1; ++x)
            lettered += std::abs(blue(frames[0][size_t(y * kWidth + x)]) - int(kFogB)) > 40;
    EXPECT_GT(lettered, 40);
}

// Two blocks of one name: the last one's text stands on the object, as the line about them
// says; the first one's is shown nowhere.
TEST_F(Demo2Test, OfTwoBlocksOfOneNameTheLastIsShownAndBothAreNamed)
{
    const std::vector<std::uint32_t> twice = firstFrameWithTexts("Sign01 { \"HELLO\" 0 0 0 }\nSign01 {\n \"XX\" 0 0 0\n}\n");
    EXPECT_EQ(capture.userLines(), std::vector<std::string>{"texte.txt line 2: Sign01 names a block again (also on "
                                                            "line 1); the texts of line 2 are shown, those of line 1 "
                                                            "nowhere"});
    const std::vector<std::uint32_t> last = firstFrameWithTexts("Sign01 { \"XX\" 0 0 0 }\n");
    const std::vector<std::uint32_t> first = firstFrameWithTexts("Sign01 { \"HELLO\" 0 0 0 }\n");
    EXPECT_TRUE(capture.userLines().empty());
    EXPECT_EQ(differing(twice, last, pixels::Rect{0, 0, kWidth, kHeight}, 0), 0);
    EXPECT_GT(differing(twice, first, kSign01, 24), 10);
}

// From 5 s "WORLD 2" rolls in over Sign01's "HELLO" for 1.5 s; afterwards the sign stands.
TEST_F(Demo2Test, TheSecondTextRollsInThenStands)
{
    Demo2* d = presentation();
    d->update(0.04);
    frame();
    d->update(4.98);
    frame(); // the first call at 5 s still shows "HELLO" and steps the block on
    std::vector<std::vector<std::uint32_t>> rolling;
    for (double step : {0.04, 0.09, 0.15}) {
        d->update(step);
        rolling.push_back(frame());
    }
    EXPECT_GT(differing(rolling[0], rolling[1], kSign01, 24), 10);
    EXPECT_GT(differing(rolling[1], rolling[2], kSign01, 24), 10);
    d->update(1.4);
    const std::vector<std::uint32_t> settled = frame();
    d->update(0.9);
    const std::vector<std::uint32_t> later = frame();
    EXPECT_EQ(differing(settled, later, kSign01, 2), 0);
    EXPECT_EQ(d->getTextObjects()->getBlock(0).currentEntry, 1);
}

// The random flashes follow the engine's generator: two runs from one state are the same.
TEST_F(Demo2Test, TwoRunsAreIdentical)
{
    std::vector<std::uint32_t> runs[2];
    for (auto& run : runs) {
        Demo2* d = presentation();
        for (int i = 0; i < 30; ++i) {
            d->update(0.1);
            run = frame();
        }
    }
    EXPECT_EQ(differing(runs[0], runs[1], pixels::Rect{0, 0, kWidth, kHeight}, 0), 0);
}

// A flash runs through the pass for every ordinary object of the layer being drawn, never
// for "billboard" and "alpha" objects, nor for the objects that carry a text.
TEST_F(Demo2Test, BillboardsAlphaObjectsAndSignsNeverFlash)
{
    Demo2* d = presentation();
    MeshContainer& scene = *d->getScene();
    ASSERT_EQ(Demo2::flashPhases.getSize(), scene.getOneMeshCount());
    for (int i = 0; i < Demo2::flashPhases.getSize(); ++i)
        Demo2::flashPhases[i] = 0.0f;
    d->update(0.04);
    frame();
    for (const char* still : {"billboard01", "alpha01", "Sign01", "Sign02"})
        EXPECT_EQ(Demo2::flashPhases[index(scene, still)], 0.0f) << still;
    for (const char* flashing : {"Box01", "rotes_bar"})
        EXPECT_FLOAT_EQ(Demo2::flashPhases[index(scene, flashing)], 0.04f) << flashing;
    // A phase past 1 goes idle.
    Demo2::flashPhases[index(scene, "Box01")] = 0.99f;
    frame();
    EXPECT_EQ(Demo2::flashPhases[index(scene, "Box01")], -1.0f);
}

// T shows three overlay lines (the last one "Time:"); A restarts the clock, B marks it and C
// returns to the mark, or before any B to the time of the first key event; the fades start
// over and the text blocks keep their entries.
TEST_F(Demo2Test, OverlayAndTimeKeys)
{
    Demo2* d = presentation();
    EXPECT_FALSE(d->isOverlayOn());
    d->update(3.0);
    const std::vector<std::uint32_t> without = frame();
    d->onKey('T', false);
    EXPECT_TRUE(d->isOverlayOn());
    const std::vector<std::uint32_t> with = frame();
    for (int line = 0; line < 3; ++line) {
        const pixels::Rect band{0, int(kHeight * 0.03f * float(line)) + 1, kWidth / 2, int(kHeight * 0.03f * float(line + 1))};
        EXPECT_GT(differing(with, without, band, 8), 0) << "line " << line;
    }
    const pixels::Rect below{0, int(kHeight * 0.03f * 3.0f) + 2, kBarLeft, kHeight};
    EXPECT_EQ(differing(with, without, below, 8), 0);
    d->onKey('T', true);
    EXPECT_TRUE(d->isOverlayOn());

    d->update(3.0);
    frame(); // the first sign steps on to its second text
    d->fogFarFade.to = 20.0f;
    d->fogFarFade.duration = 100.0f;
    d->onKey('C', false);
    EXPECT_DOUBLE_EQ(d->getSceneTime(), 3.0);
    EXPECT_EQ(d->getAnimationTime(), 0.0f);
    EXPECT_EQ(d->fogFarFade.to, 6.0f);
    EXPECT_EQ(d->getTextObjects()->getBlock(0).currentEntry, 1);
    EXPECT_EQ(d->getTimingScript()->currentEvent, 0);

    d->update(1.5);
    d->onKey('B', false);
    d->update(2.0);
    d->onKey('C', false);
    EXPECT_DOUBLE_EQ(d->getSceneTime(), 4.5);
    d->onKey('A', false);
    EXPECT_DOUBLE_EQ(d->getSceneTime(), 0.0);
    EXPECT_EQ(d->getTextObjects()->getBlock(0).currentEntry, 1);
}

// The fades reach the light and the fog at every update.
TEST_F(Demo2Test, UpdateDrivesTheFades)
{
    Demo2* d = presentation();
    d->fogFarFade.to = 10.0f;
    d->fogFarFade.duration = 4.0f;
    d->fogColorFade.to = Vector(0.0f, 0.0f, 1.0f);
    d->fogColorFade.duration = 2.0f;
    d->update(1.0);
    EXPECT_FLOAT_EQ(d->getFog()->far, 7.0f);
    EXPECT_FLOAT_EQ(d->getFog()->getColor().b, 0.5465f);
    d->update(3.0);
    EXPECT_FLOAT_EQ(d->getFog()->far, 10.0f);
    EXPECT_FLOAT_EQ(d->getFog()->getColor().b, 1.0f);
    EXPECT_EQ(Demo2::lastFrameStep, 3.0);
}

// A scene that failed to load is reported by the loader and leaves an empty fogged frame.
TEST_F(Demo2Test, AMissingSceneLeavesTheFog)
{
    configure("loadedObject \"noSuchScene\"\nuseFirstFileCam true\n");
    Demo2* d = start<Demo2>();
    EXPECT_EQ(d->getScene(), nullptr);
    d->update(0.04);
    const std::vector<std::uint32_t> f = frame();
    EXPECT_TRUE(pixels::meanNear(f, kWidth, kBackground, kFogR, kFogG, kFogB, 3.0));
    d->onKey('A', false);
    platform::resetMessageQueue();
}
