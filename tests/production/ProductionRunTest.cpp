// The production played by the application frame in the test's process, on the data set the
// build wrote: rendered out at 160 x 120 from a performance recorded for the test.
#include "app/DemoFile.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/MathHelpers.h"
#include "core/wFile.h"
#include "production/Cube.h"
#include "scene/mesh/RM_Texture.h"
#include "tests/production/ProductionRun.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/PixelRegion.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
// Ten frames a second through 7.5 s of music: every cue of the performance, few files.
constexpr int kRate = 10;
constexpr int kFrames = 75;

class ProductionRunTest : public ProductionRun {
protected:
    // The performance the test plays, in seconds: keys and controllers as MIDI numbers.
    void writePerformance(const std::string& name)
    {
        DemoFile demo;
        auto cc = [&](float t, int controller, int value) {
            demo.addMessage(DemoFileMessage(DemoFileMessage::Controller, controller, float(value), t));
        };
        auto key = [&](float t, int midiKey, int velocity) {
            demo.addMessage(DemoFileMessage(DemoFileMessage::Note, midiKey, float(velocity), t));
        };
        cc(0.5f, 13, 64); // the start signal, a short lift of the fade
        cc(0.6f, 13, 0);
        key(1.0f, 59, 100); // note 11: Part7
        key(2.0f, 59, 0);
        key(2.0f, 49, 100); // note 1: Part8
        key(2.9f, 49, 0);
        cc(4.0f, 13, 127); // the fade at 1: only the clear colour
        cc(4.5f, 13, 0);
        key(5.0f, 53, 100); // note 5: Part4
        key(6.0f, 53, 0);   // let go: the end screen
        key(7.0f, 48, 100); // note 0: Part1, under the end screen
        wFile file;
        file.open((temp.path() + name + ".dmo").c_str(), true);
        demo.serialize(&file);
        file.close();
    }

    void startRun(const std::string& folder, const std::string& keys)
    {
        ProductionRun::startRun(folder, keys, kRate, kWidth, kHeight);
    }
    std::vector<std::uint32_t> frameAt(const std::string& folder, double t)
    {
        return DataSetRun::frameAt(folder, t, kRate, kWidth, kHeight);
    }
    // A picture, not a plain clear: its levels spread.
    static ::testing::AssertionResult showsAPicture(const std::vector<std::uint32_t>& frame)
    {
        if (frame.size() != std::size_t(kWidth * kHeight))
            return ::testing::AssertionFailure() << "no frame";
        int darkest = 3 * 255, brightest = 0;
        for (std::uint32_t p : frame) {
            const int level = int((p >> 16) & 255) + int((p >> 8) & 255) + int(p & 255);
            darkest = std::min(darkest, level);
            brightest = std::max(brightest, level);
        }
        if (brightest - darkest > 60)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "levels " << darkest << " to " << brightest;
    }
    // A section's picture over its own clear colour (at least 3 % of the pixels on each side).
    static ::testing::AssertionResult showsOver(const std::vector<std::uint32_t>& frame, const Color& c)
    {
        if (frame.size() != std::size_t(kWidth * kHeight))
            return ::testing::AssertionFailure() << "no frame";
        return pixels::drawnOver(frame, c.r * 255.0, c.g * 255.0, c.b * 255.0, 0.03);
    }
    static ::testing::AssertionResult looksLike(const std::vector<std::uint32_t>& frame, const Color& c,
                                                bool topOnly = false, double tolerance = 6.0)
    {
        if (frame.size() != std::size_t(kWidth * kHeight))
            return ::testing::AssertionFailure() << "no frame";
        const pixels::Rect whole{0, 0, kWidth, topOnly ? kHeight / 4 : kHeight};
        return pixels::meanNear(frame, kWidth, whole, c.r * 255.0, c.g * 255.0, c.b * 255.0, tolerance);
    }

    DebugCapture debug;
};

const Color kClearBlack(0.0f, 0.0f, 0.0f, 1.0f);
const Color kClearMagenta(1.0f, 0.0f, 1.0f, 1.0f);
const Color kClearFog(0.3f, 0.5f, 0.6f, 1.0f);

} // namespace

// Black until the start signal, then the sections the notes choose, black under the full
// fade, and the end screen from note 5's release on, also over a later section note.
TEST_F(ProductionRunTest, PlaysTheRecordedPerformanceFrameByFrame)
{
    writePerformance("test");
    startRun("frames", "waitForFader true\ndemoFileName \"test\"");
    EXPECT_EQ(run(kFrames), kFrames);
    endRun();
    struct Expect {
        double t;
        Color color;
        bool topOnly;
        double tolerance;
        const char* what;
    };
    for (const Expect& e : {Expect{0.0, kClearBlack, false, 2, "waiting for fader 13"},
                            Expect{0.5, kClearBlack, false, 2, "waiting for fader 13"},
                            Expect{4.2, kClearBlack, false, 2, "fader 13 at 1: only the clear colour"},
                            Expect{5.5, kClearFog, true, 12, "key 53: Part4 in its fog"},
                            Expect{6.3, kClearMagenta, true, 40, "note 5 let go: the end screen fades in"},
                            Expect{6.8, kClearMagenta, true, 12, "the end screen"},
                            Expect{7.4, kClearMagenta, true, 12, "key 48: Part1 under the end screen"}})
        EXPECT_TRUE(looksLike(frameAt("frames", e.t), e.color, e.topOnly, e.tolerance)) << e.what << " at " << e.t;
    struct Section {
        double t;
        Color color;
        const char* what;
    };
    for (const Section& e : {Section{1.5, Part7::CLEAR_COLOR, "key 59: Part7"}, Section{2.5, Part8::CLEAR_COLOR, "key 49: Part8"},
                             Section{3.5, Part8::CLEAR_COLOR, "let go: Part8 stays"},
                             Section{4.8, Part8::CLEAR_COLOR, "fader 13 back at 0"}})
        EXPECT_TRUE(showsOver(frameAt("frames", e.t), e.color)) << e.what << " at " << e.t;
    EXPECT_TRUE(showsAPicture(frameAt("frames", 0.8))) << "Part1 after the start signal";
    EXPECT_TRUE(showsAPicture(frameAt("frames", 5.5))) << "Part4's arch";
    EXPECT_FALSE(temp.exists("frames/frame" + std::to_string(kFrames + 1) + ".jpg"));
    EXPECT_TRUE(debug.boxes().empty()) << debug.boxes().front().text;
}

// The same performance rendered out twice gives the same files.
TEST_F(ProductionRunTest, ASecondRunWritesTheSameFiles)
{
    writePerformance("test");
    // Both runs load alike: a first run that wrote the scene caches would have the second
    // read them, open other files and so draw other loading-screen numbers from the runtime
    // generator before the sections scatter their boxes.
    for (const char* folder : {"first", "second"}) {
        startRun(folder, "waitForFader true\ndemoFileName \"test\"\ngenerateQVN false");
        EXPECT_EQ(run(kFrames), kFrames);
        endRun();
    }
    for (int n = 1; n <= kFrames; ++n) {
        ASSERT_TRUE(temp.exists(frameName("first", n))) << n;
        ASSERT_EQ(temp.read(frameName("first", n)), temp.read(frameName("second", n))) << n;
    }
}

// Rendering out draws a frame while the one before is read back and saved; the files are the
// ones the plain path (each frame read back and saved before the next is drawn) writes.
TEST_F(ProductionRunTest, OverlappedRenderOutWritesTheSameFiles)
{
    writePerformance("test");
    glow = true;
    for (bool overlap : {false, true}) {
        renderOutTuning.overlap = overlap;
        startRun(overlap ? "overlapped" : "plain", "waitForFader true\ndemoFileName \"test\"\ngenerateQVN false");
        EXPECT_EQ(run(kFrames), kFrames);
        endRun();
    }
    renderOutTuning = RenderOut::Tuning();
    int changed = 0;
    for (int n = 1; n <= kFrames; ++n) {
        ASSERT_TRUE(temp.exists(frameName("plain", n))) << n;
        const std::string plain = temp.read(frameName("plain", n));
        ASSERT_EQ(plain, temp.read(frameName("overlapped", n))) << n;
        changed += n > 1 && plain != temp.read(frameName("plain", n - 1)) ? 1 : 0;
    }
    // Most frames differ from the one before: a frame saved under its neighbour's number shows.
    EXPECT_GT(changed, kFrames / 2);
}

// No demo file and no port: nothing feeds the inputs; Part1 shows without any layer.
TEST_F(ProductionRunTest, WithoutAnyPerformancePart1ShowsAlone)
{
    startRun("alone", "demoFileName \"missing\"");
    EXPECT_EQ(run(5), 5);
    auto* cube = static_cast<Cube*>(app->getMainPart());
    EXPECT_EQ(cube->getCurrentPart(), 0);
    // The layers that any value switches on stay as init left them.
    for (Cube::LayerSlot slot : {Cube::LAYER1, Cube::LAYER3, Cube::LAYER4, Cube::LAYER5, Cube::LAYER6, Cube::LOGO,
                                 Cube::END_SCREEN})
        EXPECT_FALSE(cube->getLayer(slot)->isActive()) << slot;
    endRun();
    for (double t : {0.0, 0.4})
        EXPECT_TRUE(showsAPicture(frameAt("alone", t))) << t;
    EXPECT_TRUE(debug.boxes().empty()) << debug.boxes().front().text;
}

// The bundled fileCount is the loading bar's full length: the files the production's loading
// reads, as many on the first run, which converts the scenes and writes their caches, as on
// every run after it. The same redraws take the same random numbers, so a run started from
// one seed goes on alike whichever runs wrote the caches (several started at once share them).
TEST_F(ProductionRunTest, TheBundledFileCountIsWhatTheLoadingOpens)
{
    IniFile bundledConfig;
    bundledConfig.parseText(bundled.c_str(), int(bundled.size()));
    const int configured = bundledConfig.getInt("fileCount");
    const std::string caches = temp.file("caches/");
    const auto loggedCount = [&]() {
        int found = -1;
        for (const std::string& line : debug.lines())
            if (line.rfind("FileCount:", 0) == 0)
                found = std::stoi(line.substr(10));
        return found;
    };
    // The dialog's choices of the bundled configuration.
    glow = bundledConfig.getBool("isGlow");
    stencil = bundledConfig.getBool("isStencil");
    int counts[2] = {};
    int nextRandom[2] = {};
    for (int run = 0; run < 2; ++run) {
        debug.clear();
        configure("objectPath \"" + caches + "\"\nmusicFileName \"none\"\n" + bundled);
        engineSrand(1);
        start(kWidth, kHeight);
        ASSERT_NE(app->getMainPart(), nullptr);
        nextRandom[run] = engineRand();
        endRun();
        counts[run] = loggedCount();
        EXPECT_TRUE(debug.boxes().empty()) << debug.boxes().front().text;
        if (run == 0) {
            EXPECT_GT(folderEntries(caches).size(), 0u) << "the first run writes the caches";
        }
    }
    EXPECT_EQ(counts[1], configured) << "set fileCount in data/demo.cfg to the count a run logs";
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_EQ(nextRandom[0], nextRandom[1]);
}
