// The remix played by the application frame in the test's process on the data set the build
// wrote, rendered out at 160 x 120 and 25 frames a second until its "end" quits the run.
#include "app/ProgramState.h"
#include "core/FileIO.h"
#include "core/MathHelpers.h"
#include "remix/RemixFactory.h"
#include "render/EngineContext.h"
#include "scene/mesh/RM_Texture.h"
#include "tests/support/DataSetRun.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/PixelRegion.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kFrameRate = 25;

class RemixRunTest : public DataSetRun {
protected:
    RemixRunTest() : DataSetRun(8, &createRemix, DATAGEN_TREE, std::string(DATAGEN_TREE) + "demo.cfg") {}
    void TearDown() override
    {
        DataSetRun::TearDown();
        programState.quit = false;
        engineContext.getFaders().setSize(0);
    }

    // Renders out into folder/ until the run ends by itself (at most `most` frames); the
    // number of files written. script: the remix.txt to play, empty for the data set's own.
    int runUntilEnd(const std::string& folder, const std::string& keys, const std::string& script, int most)
    {
        const int files = runFrames(folder, keys, script, most);
        EXPECT_TRUE(ended) << folder << ": the run did not end by itself";
        return files;
    }

    // Renders out into folder/ for at most `most` frames; the number of files written, and
    // whether the run ended by itself in `ended`.
    int runFrames(const std::string& folder, const std::string& keys, const std::string& script, int most)
    {
        std::string misc;
        if (!script.empty()) {
            // The script in a folder of its own, beside the fonts the remix reads there too.
            temp.write(folder + "-misc/remix.txt", script);
            for (const char* font : {"FONT1.rlc", "FONT2.rlc"})
                temp.write(folder + "-misc/" + font,
                           readWholeFile(std::string(DATAGEN_TREE) + "data/misc/" + font));
            misc = "miscPath \"" + temp.file(folder + "-misc/") + "\"\n";
        }
        const std::string text =
            "mode 8\n" + keys + misc + renderOutKeys(folder, kFrameRate, kWidth, kHeight) + "generateQVN false\n";
        temp.write(folder + "/.keep", "");
        // The effects draw from the engine's generator, which a program seeds once at its start:
        // each run here starts from the state a fresh test process has.
        engineSrand(1);
        configure(text + bundled);
        start(kWidth, kHeight);
        EXPECT_NE(app->getMainPart(), nullptr);
        EXPECT_TRUE(app->isRenderingOut());
        run(most);
        ended = programState.quit;
        textures.clear();
        finish();
        programState.quit = false;
        engineContext.getFaders().setSize(0);
        int files = 0;
        while (temp.exists(frameName(folder, files + 1)))
            ++files;
        return files;
    }

    std::vector<std::uint32_t> frameAt(const std::string& folder, double t)
    {
        return DataSetRun::frameAt(folder, t, kFrameRate, kWidth, kHeight);
    }
    // The mean red, green and blue of a frame.
    static pixels::Means mean(const std::vector<std::uint32_t>& frame)
    {
        return pixels::mean(frame, kWidth, pixels::Rect{0, 0, kWidth, kHeight});
    }

    DebugCapture debug;
    bool ended = false;
};

} // namespace

// A red layer over the whole screen, multiplied down to half from 2 s to 3 s, then the sphere
// fade from 3 s to 4 s, and the end from 4 s to 4.5 s.
TEST_F(RemixRunTest, TheColorScriptPlaysAndEndsByItself)
{
    const std::string script = "= loadImages ( 0 , &solidRed )\n"
                               "0 4.5 ISetEnabled ( 0 )\n"
                               "2 1 animateScreenMultiply ( 1 , 1 , 1 , 0.5 , 0.5 , 0.5 )\n"
                               "3 1 animateSphereFadeInd ( 0 , 1 )\n"
                               "4 0.5 end ( )\n";
    const int files = runUntilEnd("colour", "revision 2\n", script, 200);
    EXPECT_NEAR(files, 114, 1);
    for (double t : {0.0, 1.0, 1.96}) {
        const pixels::Means m = mean(frameAt("colour", t));
        EXPECT_NEAR(m.r, 255.0, 8.0) << t;
        EXPECT_NEAR(m.g, 0.0, 8.0) << t;
    }
    // The multiply falls from full towards half while it runs.
    double previous = 256.0;
    for (double t : {2.2, 2.5, 2.8}) {
        const double r = mean(frameAt("colour", t)).r;
        EXPECT_LT(r, previous) << t;
        EXPECT_NEAR(r, 255.0 * (1.0 - 0.5 * (t - 2.0)), 12.0) << t;
        previous = r;
    }
    EXPECT_NEAR(mean(frameAt("colour", 3.0)).r, 255.0, 8.0);
    // The fade: the picture in blocks, each under a tile with a dark rim, the blocks growing
    // with the fade; the last value inside its window (0.96) stays after its end.
    double darkest = 255.0;
    for (double t = 3.04; t < 3.99; t += 0.04) {
        const std::vector<std::uint32_t> frame = frameAt("colour", t);
        const double r = mean(frame).r;
        EXPECT_GT(r, 150.0) << t;
        EXPECT_LT(r, 252.0) << t;
        for (std::uint32_t pixel : frame)
            darkest = std::min(darkest, double((pixel >> 16) & 0xFF));
    }
    EXPECT_LT(darkest, 60.0);
    const double held = mean(frameAt("colour", 3.96)).r;
    EXPECT_LT(held, mean(frameAt("colour", 3.2)).r - 10.0);
    for (double t : {4.04, 4.24, 4.44})
        EXPECT_NEAR(mean(frameAt("colour", t)).r, held, 2.0) << t;
    EXPECT_TRUE(debug.boxes().empty()) << debug.boxes().front().text;
}

// The sample in both dispatches: each ends by its "end" at 10 s; the last second is near
// black; both give the same frames up to 6 s, where a held scene start time makes them part;
// and a second run of one dispatch writes the same files.
TEST_F(RemixRunTest, TheSamplePlaysToItsEndInBothRevisions)
{
    const int two = runUntilEnd("two", "revision 2\n", "", 300);
    const int one = runUntilEnd("one", "revision 1\n", "", 300);
    const int again = runUntilEnd("again", "revision 2\n", "", 300);
    EXPECT_NEAR(two, 251, 1);
    EXPECT_NEAR(one, 251, 1);
    EXPECT_EQ(again, two);
    EXPECT_TRUE(debug.boxes().empty()) << debug.boxes().front().text;

    for (double t : {9.1, 9.5, 9.9}) {
        const pixels::Means m = mean(frameAt("two", t));
        EXPECT_LT(m.r + m.g + m.b, 15.0) << t;
        const pixels::Means n = mean(frameAt("one", t));
        EXPECT_LT(n.r + n.g + n.b, 15.0) << t;
    }
    for (int n = 1; n <= 6 * kFrameRate + 1; ++n)
        ASSERT_TRUE(temp.read(frameName("two", n)) == temp.read(frameName("one", n))) << frameName("", n);
    // Revision 2 holds the stage's clock at its start time after 7 s, revision 1 runs it on.
    int parted = 0;
    for (int n = 7 * kFrameRate + 1; n <= 9 * kFrameRate; ++n)
        parted += temp.read(frameName("two", n)) != temp.read(frameName("one", n));
    EXPECT_GT(parted, 0);
    for (int n = 1; n <= two; ++n)
        ASSERT_TRUE(temp.read(frameName("two", n)) == temp.read(frameName("again", n))) << frameName("", n);
}

// The sample's particle section: from 4 s its emitter ball sprays the red particles of layer
// set 1. Nothing else on screen is red then: the box turned green at 4.02 s, the prop and the
// colour layer are off.
TEST_F(RemixRunTest, TheSampleSpraysParticlesFromItsEmitterBall)
{
    const int files = runFrames("spray", "revision 2\n", "", 118);
    ASSERT_EQ(files, 118);
    EXPECT_FALSE(ended);
    auto redPixels = [](const std::vector<std::uint32_t>& frame) {
        int red = 0;
        for (std::uint32_t p : frame) {
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            red += r > 150 && g < r * 2 / 3 && b < 80;
        }
        return red;
    };
    EXPECT_LT(redPixels(frameAt("spray", 3.96)), 5);
    int showing = 0;
    for (double t = 4.08; t < 4.67; t += 0.04)
        showing += redPixels(frameAt("spray", t)) >= 20;
    // A frame now and then has its few particles behind the cyclotron's discs.
    EXPECT_GE(showing, 10);
    EXPECT_TRUE(debug.boxes().empty()) << debug.boxes().front().text;
}
