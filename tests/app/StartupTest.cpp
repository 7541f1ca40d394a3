#include "tests/app/AppFixture.h"

#include "app/Application.h"
#include "app/DemoClock.h"
#include "app/ProgramState.h"
#include "app/SoundSystem.h"
#include "app/WinMain.h"
#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/SafeFile.h"
#include "platform/midi/MemoryMidiBackend.h"
#include "platform/midi/MidiBackend.h"
#include "platform/win/Dialog.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "render/Renderer.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {

int modesCreated = 0;

// What each file saved saw of the program as its save began, to read the order of shutdown from.
struct Opening {
    bool mainPartAlive;
    bool rendererAlive;
    bool demoFileWritten;
};
std::vector<Opening> shutdownOpenings;
std::string demoFilePath;

int recordOpening(SafeFile::Step step, const char*)
{
    // Only saves begun after the main part existed and went are shutdown's.
    if (step != SafeFile::Step::Create || modesCreated == 0 || TestMainPart::last)
        return 0;
    std::FILE* file = std::fopen(demoFilePath.c_str(), "rb");
    if (file)
        std::fclose(file);
    shutdownOpenings.push_back({TestMainPart::last != nullptr, Renderer::getGlobalDirect3D() != nullptr, file != nullptr});
    return 0;
}

// The program's start-up and shutdown through the entry point, in a directory of the test's own.
class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetMessageQueue();
        programState = ProgramState();
        programState.baseDirectoryOverride = temp.path().c_str();
        modesCreated = 0;
        shutdownOpenings.clear();
        TestMainPart::escapeOnFirstUpdate = true;
        soundSystem.setUseDevice(false);
        Application::registerMode(1, [](Renderer* renderer) -> MainPart* {
            ++modesCreated;
            return new TestMainPart(renderer);
        });
    }

    void TearDown() override
    {
        setCallProcHook({});
        setFileOpenHook(nullptr);
        SafeFile::setStepHook(nullptr);
        Application::registerMode(1, nullptr);
        TestMainPart::escapeOnFirstUpdate = false;
        programState = ProgramState();
        demoConfig.clear();
        soundSystem.shutdown();
        resetTime();
        resetMessageQueue();
        unregisterClass("MyWindow");
    }

    void writeConfig(const std::string& text)
    {
        temp.write("demo.cfg", text + "\n" +
                                   "mode 1\n"
                                   "fullScreen false\n"
                                   "screenWidth 64\n"
                                   "screenHeight 48\n"
                                   "musicOn false\n"
                                   "containerFileName \"box\"\n"
                                   "demoFileName \"take\"\n"
                                   "musicFileName \"none\"\n"
                                   "renderOut false\n");
    }

    TempDirectory temp;
    DebugCapture debug;
};

// Each way of leaving the setup dialog as soon as it is there: what the user does (its messages
// to the dialog), and the cause the end line gives.
struct DialogLeaving {
    const char* what;
    std::vector<std::pair<int, unsigned>> messages; // (control id, 0 for the dialog itself; message)
    WPARAM wParam;
    const char* cause;
};

} // namespace

TEST_F(Startup, LeavingTheDialogEndsWithoutWindowOrContainerAndTheEndLineSaysHow)
{
    const DialogLeaving leavings[] = {
        {"the exit button",
         {{SetupDialog::IdExit, WM_LBUTTONDOWN}, {SetupDialog::IdExit, WM_LBUTTONUP}},
         MK_LBUTTON,
         "by \"exit\" in the setup dialog"},
        {"Escape", {{0, WM_KEYDOWN}}, VK_ESCAPE, "by Escape"},
        // As the window system's close (or Alt+F4) comes.
        {"closing the dialog's window", {{0, WM_SYSCOMMAND}}, SC_CLOSE, "by closing the window"},
    };
    for (const DialogLeaving& leaving : leavings) {
        SCOPED_TRACE(leaving.what);
        writeConfig("fastStart false\ngenerateContainer true");
        bool dialogSeen = false;
        setCallProcHook([&](HWND hwnd, unsigned message, WPARAM, LPARAM) {
            if (message != WM_INITDIALOG)
                return;
            dialogSeen = true;
            for (const auto& [id, sent] : leaving.messages)
                postMessage(id ? getDlgItem(hwnd, id) : hwnd, sent, leaving.wParam, 0);
        });
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_THAT(out, ::testing::MatchesRegex(std::string("demo: mode 1 \\(production\\) ended during start-up "
                                                             "after [0-9.]+ s, ") +
                                                 leaving.cause + "\n"));
        EXPECT_TRUE(dialogSeen);
        EXPECT_TRUE(programState.choices.cancelled);
        EXPECT_EQ(modesCreated, 0);
        EXPECT_EQ(programState.application, nullptr);
        EXPECT_FALSE(temp.exists("box.pkd"));
        EXPECT_EQ(Renderer::getGlobalDirect3D(), nullptr);
        setCallProcHook({});
    }
}

// The video driver is chosen when video first starts in a process, so a case that needs
// another driver runs in a process of its own (the suite's name says so).
class StartupIsolated : public Startup {};

// Without a graphics adapter the entry point warns and ends before the dialog: no window, no
// quit message, and no container written even when generating.
TEST_F(StartupIsolated, NoGraphicsAdapterWarnsAndEndsBeforeTheDialog)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "video already started in this process: run it alone";
    writeConfig("fastStart true\ngenerateContainer true");
    bool dialogSeen = false;
    setCallProcHook([&](HWND, unsigned message, WPARAM, LPARAM) {
        if (message == WM_INITDIALOG)
            dialogSeen = true;
    });
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    const std::string keep = previous ? previous : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const int result = WinMain(nullptr, nullptr, "", 1);
    if (previous)
        setenv("SDL_VIDEODRIVER", keep.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");

    // A script must see that the program never opened.
    EXPECT_EQ(result, 1);
    ASSERT_EQ(debug.boxes().size(), 1u);
    EXPECT_EQ(debug.boxes()[0].text, "Couldn't create Direct3D8 interface probably need to set drivers");
    EXPECT_EQ(debug.boxes()[0].caption, "VuvovAvuvodu");
    EXPECT_EQ(debug.boxes()[0].type & 0xF0u, unsigned(MB_ICONWARNING));
    EXPECT_FALSE(isQuitPending());
    EXPECT_FALSE(dialogSeen);
    EXPECT_EQ(modesCreated, 0);
    EXPECT_EQ(programState.application, nullptr);
    EXPECT_FALSE(temp.exists("box.pkd"));
    EXPECT_EQ(Renderer::getGlobalDirect3D(), nullptr);
}

TEST_F(Startup, EscapeEndsTheLoopAndTheContainerIsWrittenOnlyWhenGenerating)
{
    for (bool generate : {false, true}) {
        SCOPED_TRACE(generate ? "generating" : "not generating");
        modesCreated = 0;
        TestMainPart::escapesSeen = 0;
        debug.clear();
        writeConfig(std::string("fastStart true\ngenerateContainer ") + (generate ? "true" : "false"));
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
        const std::string out = ::testing::internal::GetCapturedStdout();
        // The end line gives Escape as its reason, as a signal's gives "asked to end".
        EXPECT_THAT(out, ::testing::MatchesRegex("demo: mode 1 \\(production\\) started, [^\n]*\n"
                                                 "demo: mode 1 \\(production\\) ended after [0-9]+ frames? in "
                                                 "[0-9.]+ s, by Escape\n"));
        EXPECT_EQ(modesCreated, 1);
        // The loop ended by the Escape key, not by an error.
        EXPECT_EQ(TestMainPart::escapesSeen, 1);
        EXPECT_TRUE(debug.boxes().empty());
        EXPECT_EQ(TestMainPart::last, nullptr);
        EXPECT_EQ(programState.application, nullptr);
        EXPECT_EQ(temp.exists("box.pkd"), generate);
        EXPECT_EQ(Renderer::getGlobalDirect3D(), nullptr);
    }
}

TEST_F(Startup, ShutdownDeletesMainPartThenRendererThenMidiThenWritesTheContainer)
{
    MemoryMidiBackend midi;
    MidiBackend* previous = MidiBackend::setCurrent(&midi);
    midi.addPort("test port");
    writeConfig("fastStart true\ngenerateContainer true\ncreateMidi true\nsaveDemo true\nmidiInputPort \"test port\"");
    demoFilePath = temp.path() + "take.dmo";
    SafeFile::setStepHook(recordOpening);
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    MidiBackend::setCurrent(previous);

    EXPECT_EQ(modesCreated, 1);
    EXPECT_TRUE(programState.choices.createMidi);
    // The main part went while the Renderer was still there.
    EXPECT_TRUE(TestMainPart::deletedWithRendererAlive);
    // The MIDI object wrote the demo file after the Renderer was gone; the container came last,
    // with the demo file already written.
    ASSERT_GE(shutdownOpenings.size(), 2u);
    EXPECT_FALSE(shutdownOpenings.front().rendererAlive);
    EXPECT_FALSE(shutdownOpenings.front().demoFileWritten);
    EXPECT_TRUE(shutdownOpenings.back().demoFileWritten);
    for (const Opening& opening : shutdownOpenings) {
        EXPECT_FALSE(opening.mainPartAlive);
        EXPECT_FALSE(opening.rendererAlive);
    }
    EXPECT_TRUE(temp.exists("take.dmo"));
    EXPECT_TRUE(temp.exists("box.pkd"));
}

TEST_F(Startup, CommandLinePathReachesTheConfigurationBeforeTheModeStarts)
{
    writeConfig("fastStart true\ngenerateContainer false\nloadedObject \"\"\nobjectPath \"objects/\"");
    temp.write("my scenes/city.qvn", "");
    const std::string folder = temp.path() + "my scenes/";
    EXPECT_EQ(WinMain(nullptr, nullptr, ("  \"" + folder + "city.qvn\" ").c_str(), 1), 0);
    EXPECT_EQ(modesCreated, 1);
    EXPECT_STREQ(demoConfig.getString("loadedObject").getCString(), "city");
    EXPECT_STREQ(demoConfig.getString("objectPath").getCString(), folder.c_str());
}

// A loadedObject not in quotation marks beside a scene on the command line: the line names
// demo.cfg's line and the scene given, which takes its place; nothing is fatal.
TEST_F(Startup, AnUnquotedLoadedObjectBesideACommandLineSceneNamesBoth)
{
    writeConfig("fastStart true\ngenerateContainer false\nloadedObject viewerScene\nobjectPath \"objects/\"");
    temp.write("scenes/city.qvn", "");
    const std::string scene = temp.path() + "scenes/city.qvn";
    EXPECT_EQ(WinMain(nullptr, nullptr, scene.c_str(), 1), 0);
    EXPECT_TRUE(debug.boxes().empty());
    EXPECT_EQ(modesCreated, 1);
    EXPECT_STREQ(demoConfig.getString("loadedObject").getCString(), "city");
    const std::vector<std::string> expected{"demo.cfg line 3: loadedObject viewerScene is not in quotation marks; the "
                                            "command line's scene " + scene + " takes its place"};
    std::vector<std::string> slips;
    for (const std::string& line : debug.userLines())
        if (line.rfind("demo.cfg", 0) == 0)
            slips.push_back(line);
    EXPECT_EQ(slips, expected);
}

namespace {

// A mode that ends on its first frame through the quit flag, as the remix's "end" does.
class EndOnFirstFrame : public TestMainPart {
public:
    using TestMainPart::TestMainPart;
    void update(double dt) override
    {
        TestMainPart::update(dt);
        programState.quit = true;
    }
};

} // namespace

namespace {

// A user pressing Escape on the loading screen: the loading screen's pump hands the key to
// the window procedure while the mode loads.
class EscapeWhileLoading : public TestMainPart {
public:
    using TestMainPart::TestMainPart;
    void init() override
    {
        TestMainPart::init();
        programState.application->onKeyDown(VK_ESCAPE);
    }
};

} // namespace

// A stop while the mode loads ends the run without a start line; the end line says when and
// why it ended.
TEST_F(Startup, AStopWhileLoadingPrintsTheEndLine)
{
    writeConfig("fastStart true\ngenerateContainer false");
    TestMainPart::escapeOnFirstUpdate = false;
    Application::registerMode(1, [](Renderer* r) -> MainPart* { return new EscapeWhileLoading(r); });
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, ::testing::MatchesRegex("demo: mode 1 \\(production\\) ended during start-up after [0-9.]+ s, "
                                             "by Escape\n"));
    EXPECT_TRUE(debug.boxes().empty());
}

// The exit status: 1 after a fatal error in the run, whenever it came; 0 after an ordinary
// end, also when an earlier run in the same process failed.
TEST_F(Startup, AFatalErrorInTheRunGivesStatus1AndAnOrdinaryEnd0)
{
    writeConfig("fastStart true\ngenerateContainer false");
    TestMainPart::escapeOnFirstUpdate = false;
    struct Case {
        Application::MainPartFactory mode;
        int status;
        const char* what;
    };
    const Case cases[] = {
        {[](Renderer* r) -> MainPart* { return new FatalAfterFrames<2>(r); }, 1, "a fatal error on the second frame"},
        {[](Renderer* r) -> MainPart* { return new EndOnFirstFrame(r); }, 0, "the quit flag after a failed run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Application::registerMode(1, c.mode);
        EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), c.status);
        EXPECT_EQ(programState.application, nullptr);
    }
}

namespace {

std::string sampleConfig()
{
    return readWholeFile(DATAGEN_CONFIG);
}

} // namespace

TEST(SampleConfig, HoldsEveryKeyTheEngineReadsWithItsType)
{
    const std::string text = sampleConfig();
    ASSERT_FALSE(text.empty());
    IniFile config;
    config.parseText(text.c_str(), int(text.size()));
    EXPECT_EQ(config.getEntryCount(), kDemoConfigKeyCount);
    for (const DemoConfigKey& key : demoConfigKeys) {
        SCOPED_TRACE(key.name);
        int found = -1;
        for (int i = 0; i < config.getEntryCount(); ++i)
            if (config.getEntry(i).name == key.name)
                found = i;
        ASSERT_GE(found, 0);
        const int type = config.getEntry(found).type;
        switch (key.getter) {
        case DemoConfigKey::Bool:
            EXPECT_EQ(type, IniFileEntry::TypeBool);
            break;
        case DemoConfigKey::Text:
            EXPECT_EQ(type, IniFileEntry::TypeString);
            break;
        default:
            EXPECT_EQ(type, IniFileEntry::TypeFloat);
            break;
        }
    }
    EXPECT_TRUE(config.getBool("fastStart"));
    EXPECT_EQ(config.getInt("mode"), 1);
}

TEST_F(Startup, SampleConfigWithNoModeBuiltEndsCleanlyWithTheFatalReport)
{
    temp.write("demo.cfg", sampleConfig());
    Application::registerMode(1, nullptr);
    // In order, but with the status of a fatal error.
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 1);
    // The line names where the number stands (and the modes there are).
    const std::string fatal = "Application::init - mode not built:1 (demo.cfg line ";
    EXPECT_EQ(debug.countStarting(fatal), 1);
    ASSERT_EQ(debug.boxes().size(), 1u);
    EXPECT_EQ(debug.boxes()[0].caption.rfind(fatal, 0), 0u);
    EXPECT_EQ(Renderer::getGlobalDirect3D(), nullptr);
    EXPECT_FALSE(temp.exists("demo.pkd"));
}
