// The two lines a run prints on stdout.
#include "app/RunReport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

RunDescription renderingOut()
{
    RunDescription run;
    run.mode = 1;
    run.width = 640;
    run.height = 480;
    run.music = "/opt/demo/data/music/music.ogg";
    run.renderOut = true;
    run.renderOutFolder = "/home/user/frames/";
    run.firstFrameFile = "frame00001.jpg";
    run.renderOutWidth = 320;
    run.renderOutHeight = 240;
    run.frameRate = 25;
    return run;
}

} // namespace

TEST(RunReport, TheStartLineNamesModeSizeMusicAndWhereFramesGo)
{
    EXPECT_EQ(RunReport::startLine(renderingOut()),
              "demo: mode 1 (production) started, 640 x 480 window, music /opt/demo/data/music/music.ogg, "
              "render-out 320 x 240 at 25 frames a second into /home/user/frames/ (frame00001.jpg, ...)");

    // One frame a second is one frame.
    RunDescription slow = renderingOut();
    slow.frameRate = 1;
    EXPECT_EQ(RunReport::startLine(slow),
              "demo: mode 1 (production) started, 640 x 480 window, music /opt/demo/data/music/music.ogg, "
              "render-out 320 x 240 at 1 frame a second into /home/user/frames/ (frame00001.jpg, ...)");

    RunDescription live;
    live.mode = 8;
    live.width = 1024;
    live.height = 768;
    live.fullScreen = true;
    EXPECT_EQ(RunReport::startLine(live), "demo: mode 8 (remix) started, 1024 x 768 full screen, no music, no render-out");
    // Music that cannot be played is not named as if it were heard.
    live.music = "/opt/demo/data/music/music.ogg";
    live.musicSilent = true;
    EXPECT_EQ(RunReport::startLine(live), "demo: mode 8 (remix) started, 1024 x 768 full screen, music "
                                          "/opt/demo/data/music/music.ogg (played as silence), no render-out");
}

TEST(RunReport, TheEndLineTellsHowTheRunEnded)
{
    struct Case {
        RunEnding ending;
        const char* line;
    };
    const Case cases[] = {
        {{4650, 93.24, "", false, 4650, "frame04650.jpg", "", false, ""},
         "demo: mode 1 (production) ended after 4650 frames in 93.2 s, frames frame00001.jpg to frame04650.jpg "
         "written into /home/user/frames/"},
        {{1, 0.04, "", true, 1, "frame00001.jpg", "", false, ""},
         "demo: mode 1 (production) ended after 1 frame in 0.0 s, frame frame00001.jpg written into "
         "/home/user/frames/, asked to end"},
        // A run that failed at frame 12 in a folder of an earlier run's frames: the line says
        // which frames are this run's.
        {{12, 0.5, "Image::saveJPG - cannot write frame00012.jpg", true, 11, "frame00011.jpg", "", false, ""},
         "demo: mode 1 (production) ended after 12 frames in 0.5 s, frames frame00001.jpg to frame00011.jpg "
         "written into /home/user/frames/, by a fatal error: Image::saveJPG - cannot write frame00012.jpg"},
        {{1, 0.1, "JpegFile : Can't write /f/frame00001.jpg (Output file write error --- out of disk space?)", false,
          0, "", "", false, ""},
         "demo: mode 1 (production) ended after 1 frame in 0.1 s, no frame written into /home/user/frames/, by a "
         "fatal error: JpegFile : Can't write /f/frame00001.jpg (Output file write error --- out of disk space?)"},
        // What the user did to end it, as a signal's end says it.
        {{300, 12.0, "", false, 300, "frame00300.jpg", "Escape", false, ""},
         "demo: mode 1 (production) ended after 300 frames in 12.0 s, frames frame00001.jpg to frame00300.jpg "
         "written into /home/user/frames/, by Escape"},
        {{300, 12.0, "", false, 300, "frame00300.jpg", "closing the window", false, ""},
         "demo: mode 1 (production) ended after 300 frames in 12.0 s, frames frame00001.jpg to frame00300.jpg "
         "written into /home/user/frames/, by closing the window"},
        // The fatal error and the signal come first: they are what ended the run.
        {{2, 0.1, "SoundError unknownError", false, 2, "frame00002.jpg", "Escape", false, ""},
         "demo: mode 1 (production) ended after 2 frames in 0.1 s, frames frame00001.jpg to frame00002.jpg "
         "written into /home/user/frames/, by a fatal error: SoundError unknownError"},
        {{2, 0.1, "", true, 2, "frame00002.jpg", "Escape", false, ""},
         "demo: mode 1 (production) ended after 2 frames in 0.1 s, frames frame00001.jpg to frame00002.jpg "
         "written into /home/user/frames/, asked to end"},
        // A stop while the mode loads: no frame was drawn, none written.
        {{0, 2.34, "", false, 0, "", "Escape", true, ""},
         "demo: mode 1 (production) ended during start-up after 2.3 s, by Escape"},
        {{0, 0.5, "", true, 0, "", "", true, ""}, "demo: mode 1 (production) ended during start-up after 0.5 s, asked to end"},
        // A fatal start-up error has its line too; the fatal error is what ended it, a signal after
        // it or not.
        {{0, 1.25, "RM_Object::loadObjectIntern - Object not found:ship", true, 0, "", "", true, ""},
         "demo: mode 1 (production) ended during start-up after 1.2 s, by a fatal error: RM_Object::loadObjectIntern - "
         "Object not found:ship"},
        // The display went away under the run: the line names it, after the frames written,
        // whatever else was asked; a fatal error before it is kept on the line.
        {{640, 25.6, "", true, 636, "frame00636.jpg", "", false, ":0"},
         "demo: mode 1 (production) ended after 640 frames in 25.6 s, frames frame00001.jpg to frame00636.jpg "
         "written into /home/user/frames/, the display :0 went away"},
        {{0, 3.1, "", false, 0, "", "Escape", true, "localhost:10.0"},
         "demo: mode 1 (production) ended during start-up after 3.1 s, the display localhost:10.0 went away"},
        {{5, 0.2, "SoundError unknownError", false, 5, "frame00005.jpg", "", false, ":1"},
         "demo: mode 1 (production) ended after 5 frames in 0.2 s, frames frame00001.jpg to frame00005.jpg "
         "written into /home/user/frames/, the display :1 went away after a fatal error: SoundError unknownError"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunReport::endLine(renderingOut(), c.ending), c.line);
}

// The status a script reads: only an ordinary end is 0; a display gone under the run is not
// one, whatever else was asked.
TEST(RunReport, TheExitStatusIsOneAfterAFatalErrorOrTheDisplaysLoss)
{
    EXPECT_EQ(RunReport::exitStatus(false), 0);
    EXPECT_EQ(RunReport::exitStatus(true), 1);
    EXPECT_EQ(RunReport::exitStatus(false, true), 1);
    EXPECT_EQ(RunReport::exitStatus(true, true), 1);
}

// A run that ended before demo.cfg told its mode names none.
TEST(RunReport, ARunWithoutItsConfigurationNamesNoMode)
{
    RunDescription run;
    run.modeKnown = false;
    RunEnding ending;
    ending.duringStartUp = true;
    ending.fatalError = "IniFile::loadIniFile - file not found:/opt/demo/demo.cfg";
    EXPECT_EQ(RunReport::endLine(run, ending), "demo: ended during start-up after 0.0 s, by a fatal error: "
                                               "IniFile::loadIniFile - file not found:/opt/demo/demo.cfg");
}

TEST(RunReport, ModesWithoutANameShowTheirNumberAlone)
{
    RunDescription run;
    run.mode = 3;
    EXPECT_EQ(RunReport::endLine(run, RunEnding{}), "demo: mode 3 ended after 0 frames in 0.0 s");
    EXPECT_STREQ(RunReport::modeName(5), "test bench");
}

// The bundled configuration's comment on `mode` calls each mode what the run's lines call it.
TEST(RunReport, TheBundledConfigurationNamesTheModesAsTheRunDoes)
{
    std::ifstream config(DATAGEN_CONFIG);
    std::string line;
    const std::string lead = "# Which main part runs: ";
    while (std::getline(config, line) && line.compare(0, lead.size(), lead) != 0) {
    }
    ASSERT_EQ(line.compare(0, lead.size(), lead), 0) << "no comment on mode";
    // "1 production, 2 viewer, ..., 8 remix."
    std::map<int, std::string> named;
    std::istringstream items(line.substr(lead.size()));
    std::string item;
    while (std::getline(items, item, ',')) {
        std::istringstream words(item);
        int mode = 0;
        std::string name;
        if (!(words >> mode))
            continue;
        std::getline(words >> std::ws, name);
        if (!name.empty() && name.back() == '.')
            name.pop_back();
        named[mode] = name;
    }
    for (int mode : {1, 2, 4, 5, 6, 7, 8})
        EXPECT_EQ(named[mode], RunReport::modeName(mode)) << "mode " << mode;
}
