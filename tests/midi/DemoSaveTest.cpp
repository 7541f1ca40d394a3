/*
 * Checks where Midi saves a live recording once the Midi object goes away: into the configured
 * demo folder, made under the program's folder when missing, else into the working folder, then
 * the home folder, with a box and a stderr line saying where. When nothing can be written, the box
 * lists every path tried. The fixture points HOME and the working directory at temporary folders
 * and installs an in-memory MIDI backend. It refuses writes through SafeFile's step hook and
 * restores all of this in TearDown. Each test configures demoConfig, records through record(), and
 * confirms the result with expectReplays.
 */
#include "app/DemoClock.h"
#include "app/DemoFile.h"
#include "app/Midi.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/SafeFile.h"
#include "platform/midi/MemoryMidiBackend.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/SavedFileLayer.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// A live performance is played once: at exit it is saved where the configuration says, into
// a demo folder made for it when missing, and else where it can be written, never lost
// without a word.

namespace {

// The backend port is added under this exact string, so the configured midiInputPort opens it.
const char* const kFaderPortName = "Faders:Faders MIDI 1 24:0";

// Saves into these folders fail as an unwritable folder would (the tests run as root, so
// permissions cannot refuse them).
std::vector<std::string> refusedFolders;

// Called by SafeFile at each step of a save; a nonzero return is taken as that step's errno. Only
// file creation is refused, and only for targets that start with a listed folder, so reads and
// other folders are not affected.
int refuseSaves(SafeFile::Step step, const char* target)
{
    if (step != SafeFile::Step::Create)
        return 0;
    const std::string path = target;
    for (const std::string& folder : refusedFolders) {
        // compare(0, size, folder) == 0 is a prefix test. Folders are listed with a trailing slash
        // or as temporary-directory paths, and everything beneath them is refused.
        if (path.compare(0, folder.size(), folder) == 0)
            return EACCES;
    }
    return 0;
}

class DemoSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Relative demo paths resolve against this folder: "takes/" lands in base.path() +
        // "takes/".
        baseDirectory = base.path().c_str();
        // setCurrent returns the backend it replaces, which TearDown puts back.
        previousBackend = platform::MidiBackend::setCurrent(&backend);
        // The list is global, so it is emptied before each test to keep one test's refusals out of
        // the next.
        refusedFolders.clear();
        SafeFile::setStepHook(refuseSaves);
        const char* home = std::getenv("HOME");
        savedHome = home ? home : "";
        setenv("HOME", home_.path().c_str(), 1);
        char buffer[4096];
        // If getcwd fails, TearDown returns to "/".
        savedWorkingDirectory = getcwd(buffer, sizeof buffer) ? buffer : "/";
        // The working-folder fallback then writes into work.
        ASSERT_EQ(chdir(work.path().c_str()), 0);
        resetTime();
        // The demo clock is pinned so recordings get a known time stamp.
        setFixedTime(1.5);
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(savedWorkingDirectory.c_str()), 0);
        setenv("HOME", savedHome.c_str(), 1);
        SafeFile::setStepHook(nullptr);
        platform::MidiBackend::setCurrent(previousBackend);
        demoConfig.clear();
        resetTime();
    }

    void configure(const std::string& demoPath)
    {
        demoConfig.clear();
        // Turns saving on, names the fader port, and names the file "take" inside demoPath.
        const std::string text = "demoPath \"" + demoPath + "\"\nsaveDemo true\nmidiInputPort \"" + kFaderPortName +
                                 "\"\ndemoFileName \"take\"\n";
        demoConfig.parseText(text.c_str(), static_cast<int>(text.size()));
    }
    // A live run that records two controller moves, then ends.
    void record(const char* name = "take")
    {
        // The Midi lives only in this function; its destruction at the closing brace is the end of
        // the run that saves the file.
        Midi midi;
        midi.setDemoFileName(name);
        midi.init();
        ASSERT_NE(midi.getPort(0), nullptr);
        // Both messages are queued on the backend before the poll. update(true, true) reads them
        // and records them.
        backend.send(port, {0xB0, 7, 127});
        backend.send(port, {0x90, 60, 100});
        midi.getPort(0)->update(true, true);
    }
    // The performance in the file at path, replayed.
    void expectReplays(const std::string& path, const char* name = "take")
    {
        ASSERT_TRUE(access(path.c_str(), F_OK) == 0) << path;
        // demoPath becomes the folder part of path, including its trailing slash, so loadDemo
        // looks where the file was actually written.
        demoConfig.setString("demoPath", String(path.substr(0, path.rfind('/') + 1).c_str()));
        Midi midi;
        midi.setDemoFileName(name);
        midi.loadDemo();
        ASSERT_NE(midi.getPort(0), nullptr);
        midi.getPort(0)->update(false, true);
        // Controller 7 at 127 reads back as 1.0, and the note-on makes 60 the current note.
        EXPECT_EQ(midi.getFader(0, 7), 1.0f);
        EXPECT_EQ(midi.getCurrentNote(), 60);
    }
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : capture.boxes())
            texts.push_back(box.text);
        return texts;
    }

    SavedFileLayer savedFileLayer;
    TempDirectory base, work, home_;
    DebugCapture capture;
    platform::MemoryMidiBackend backend;
    // Initialised after backend, since members are set up in declaration order.
    unsigned port = backend.addPort(kFaderPortName);
    platform::MidiBackend* previousBackend = nullptr;
    std::string savedHome;
    std::string savedWorkingDirectory;
};

} // namespace

TEST_F(DemoSave, AMissingDemoFolderInTheProgramsFolderIsMade)
{
    // Backslash separators still resolve as nested folders under base, and all three levels are
    // created.
    configure("data\\takes\\monday\\");
    record();
    expectReplays(base.path() + "data/takes/monday/take.dmo");
    EXPECT_TRUE(capture.boxes().empty());
    EXPECT_FALSE(work.exists("take.dmo"));
}

TEST_F(DemoSave, AFolderThatCannotTakeTheFileSendsItToTheWorkingFolderAndSaysSo)
{
    configure("takes/");
    // Creation under base/takes/ fails, so the file falls back to the working folder.
    refusedFolders = {base.path() + "takes/"};
    record();
    expectReplays(work.path() + "take.dmo");
    const std::string saidSo = "Midi::saveDemo - the performance could not be saved as " + base.path() +
                               "takes/take.dmo; it was saved as " + work.path() + "take.dmo";
    EXPECT_EQ(boxTexts(), std::vector<std::string>{saidSo});
    EXPECT_EQ(capture.boxes()[0].caption, "Demo file");
    // Where no box can be shown, stderr says it.
    EXPECT_EQ(capture.userCount(saidSo), 1);
}

// Elsewhere the file keeps its whole name, dots and all.
TEST_F(DemoSave, ADemoFileNamedWithDotsKeepsItsNameInTheWorkingFolder)
{
    configure("takes/");
    refusedFolders = {base.path() + "takes/"};
    record("take.v2");
    expectReplays(work.path() + "take.v2.dmo", "take.v2");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Midi::saveDemo - the performance could not be saved as " +
                                                   base.path() + "takes/take.v2.dmo; it was saved as " + work.path() +
                                                   "take.v2.dmo"});
}

TEST_F(DemoSave, ThenTheHomeFolderAndWhenNothingTakesItTheMessageSaysItIsLost)
{
    configure("takes/");
    // Refusing base and work leaves home as the only place that accepts the file.
    refusedFolders = {base.path(), work.path()};
    record();
    expectReplays(home_.path() + "take.dmo");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Midi::saveDemo - the performance could not be saved as " +
                                                   base.path() + "takes/take.dmo; it was saved as " + home_.path() +
                                                   "take.dmo"});

    // The second round also refuses home, so no folder takes the file, and the box lists the three
    // paths in the order tried.
    capture.clear();
    std::remove((home_.path() + "take.dmo").c_str());
    refusedFolders.push_back(home_.path());
    configure("takes/");
    record();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Midi::saveDemo - the performance could not be saved; tried " +
                                                   base.path() + "takes/take.dmo, " + work.path() + "take.dmo, " +
                                                   home_.path() + "take.dmo"});
}

TEST_F(DemoSave, AFolderOutsideTheProgramsFolderIsNeverMade)
{
    TempDirectory elsewhere;
    // One absolute path elsewhere and one relative path leading out of base. Neither folder is
    // made, and each save lands in work with one box.
    for (const std::string& demoPath : {elsewhere.path() + "new/", std::string("../outside/")}) {
        SCOPED_TRACE(demoPath);
        capture.clear();
        configure(demoPath);
        record();
        EXPECT_EQ(capture.boxes().size(), 1u);
        EXPECT_NE(access((elsewhere.path() + "new").c_str(), F_OK), 0);
        EXPECT_NE(access((base.path() + "../outside").c_str(), F_OK), 0);
        expectReplays(work.path() + "take.dmo");
        // Removed so the next path's replay can only find that run's file.
        std::remove((work.path() + "take.dmo").c_str());
    }
}

// A performance longer than a demo file can hold and load again is cut where it fits, with a
// warning saying where: the file written loads back whole, without a report.
TEST_F(DemoSave, APerformancePastWhatLoadsIsCutWhereItFitsAndSaysSo)
{
    configure("takes/");
    // Three messages more than a demo file may hold.
    const int recorded = DemoFile::kMaxSavedMessages + 3;
    {
        Midi midi;
        midi.setDemoFileName("take");
        midi.init();
        ASSERT_NE(midi.getPort(0), nullptr);
        DemoFile& demo = midi.getDemoFile();
        demo.addMessage(DemoFileMessage(1, 7, 127.0f, 0.0f));
        demo.addMessage(DemoFileMessage(2, 60, 100.0f, 0.0f));
        // Message i is stamped i / 1000, with integer division, so times step by whole seconds.
        // Times never decrease, so messages stay in insertion order.
        for (int i = 2; i < recorded; ++i)
            demo.addMessage(DemoFileMessage(1, 8, float(i % 128), float(i / 1000)));
    }
    char until[32];
    // The first message left out has index kMaxSavedMessages, so its stamp is kMaxSavedMessages /
    // 1000, printed with one decimal as in the warning.
    std::snprintf(until, sizeof until, "%.1f", double(DemoFile::kMaxSavedMessages / 1000));
    EXPECT_EQ(capture.userLines(),
              std::vector<std::string>{"Midi::saveDemo - the performance holds " + std::to_string(recorded) +
                                       " messages, more than a demo file loads (" +
                                       std::to_string(DemoFile::kMaxSavedMessages) +
                                       ", 20 MB); the first are saved, the last 3 (from " + until + " s on) left out"});
    EXPECT_TRUE(capture.boxes().empty());
    capture.clear();
    // The saved part still starts with the two messages expectReplays checks.
    expectReplays(base.path() + "takes/take.dmo");
    Midi replay;
    replay.setDemoFileName("take");
    replay.loadDemo();
    EXPECT_EQ(replay.getDemoFile().getMessageCount(), DemoFile::kMaxSavedMessages);
    EXPECT_TRUE(capture.userLines().empty());
    EXPECT_TRUE(capture.boxes().empty());
}
