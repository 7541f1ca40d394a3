#include "tests/app/AppFixture.h"
#include "tests/support/SavedFileLayer.h"

#include "app/DemoFile.h"
#include "app/ProgramState.h"
#include "app/SoundSystem.h"
#include "app/WinMain.h"
#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/wFile.h"
#include "platform/midi/MemoryMidiBackend.h"
#include "platform/os/Clock.h"
#include "platform/win/Dialog.h"
#include "platform/win/Window.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// A performance is never lost to a signal: SIGTERM ends a live run in order, its demo file
// written, also while a fatal message box waits for a user. The program runs in a child
// process on a real X server (Xvfb), where the box is a real window.

namespace {

const char* const childMarker = "ENGINE_SIGNAL_CHILD";
using FatalAfterThreeFrames = FatalAfterFrames<3>;
const char* const fatalText = FatalAfterThreeFrames::kFatalText;

void writeMarker(const std::string& path, const std::string& content)
{
    std::ofstream(path + ".part") << content;
    std::rename((path + ".part").c_str(), path.c_str());
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// The child: the whole program through its entry point, live MIDI recorded, the fatal box
// left open until the signal comes.
TEST(SignalChild, RecordsThenWaitsInAFatalBox)
{
    const char* folder = std::getenv(childMarker);
    if (!folder)
        GTEST_SKIP() << "runs only as the child of SignalEndsTheRun";
    const std::string dir = folder;
    std::ofstream(dir + "demo.cfg") << "mode 1\nfastStart true\nfullScreen false\nscreenWidth 64\nscreenHeight 48\n"
                                       "musicOn false\ncreateMidi true\nsaveDemo true\n"
                                       "midiInputPort \"Faders:Faders MIDI 1 24:0\"\n"
                                       "demoPath \"takes/\"\ndemoFileName \"take\"\nmusicFileName \"none\"\n"
                                       "renderOut false\ncontainerFileName \"box\"\n";
    programState = ProgramState();
    programState.baseDirectoryOverride = dir.c_str();
    soundSystem.setUseDevice(false);
    platform::MemoryMidiBackend midi;
    const unsigned port = midi.addPort("Faders:Faders MIDI 1 24:0");
    midi.send(port, {0xB0, 7, 127});
    midi.send(port, {0x90, 60, 100});
    midi.send(port, {0xB0, 8, 64});
    platform::MidiBackend::setCurrent(&midi);
    Application::registerMode(1, [](Renderer* renderer) -> MainPart* { return new FatalAfterThreeFrames(renderer); });
    // The parent is told when the box is on the screen.
    bool told = false;
    platform::setCallProcHook([&](platform::HWND hwnd, unsigned message, platform::WPARAM, platform::LPARAM) {
        if (!told && message == platform::WM_PAINT && platform::dialogModel(hwnd) &&
            std::string(platform::getWindowText(hwnd)) == fatalText) {
            told = true;
            writeMarker(dir + "box", std::to_string(getpid()));
        }
    });
    // The run had its fatal error before the signal ended it: the status says so.
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 1);
    writeMarker(dir + "ended", "");
    platform::setCallProcHook({});
    platform::MidiBackend::setCurrent(nullptr);
    EXPECT_TRUE(told) << "the fatal box was never drawn";
}

TEST(SignalEndsTheRun, SigtermWithAFatalBoxOpenEndsTheRunAndSavesThePerformance)
{
    if (std::getenv(childMarker))
        GTEST_SKIP() << "this is the child";
    if (!onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    TempDirectory temp;
    // A display number of its own to start the search from, so a test beside it under Xvfb
    // does not race it for the same one.
    const std::string display = std::to_string(200 + getpid() % 500);
    const std::string command = "exec xvfb-run -a -n " + display +
                                " -s '-screen 0 800x600x24' env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy " +
                                childMarker + "='" + temp.path() + "' '" + self +
                                "' --gtest_filter=SignalChild.RecordsThenWaitsInAFatalBox > '" + temp.file("out.txt") +
                                "' 2>&1";
    const pid_t runner = fork();
    ASSERT_GE(runner, 0);
    if (runner == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    // Wait for the box, then leave it open a moment as a user away from the screen would.
    const auto started = std::chrono::steady_clock::now();
    while (!temp.exists("box") && secondsSince(started) < 60)
        platform::sleepMs(20);
    bool boxShown = temp.exists("box");
    pid_t program = boxShown ? pid_t(std::stoi(temp.read("box"))) : 0;
    if (boxShown) {
        platform::sleepMs(300);
        EXPECT_FALSE(temp.exists("ended")) << "the box did not wait";
        ASSERT_EQ(kill(program, SIGTERM), 0);
        // Nothing answers the box: a run that waited for an answer would never end. The minute
        // only bounds the test.
        const auto signalled = std::chrono::steady_clock::now();
        while (!temp.exists("ended") && secondsSince(signalled) < 60)
            platform::sleepMs(5);
        EXPECT_TRUE(temp.exists("ended")) << "SIGTERM did not end the run with the box open";
    }
    int status = 0;
    while (waitpid(runner, &status, WNOHANG) == 0 && secondsSince(started) < 90)
        platform::sleepMs(20);
    if (waitpid(runner, &status, WNOHANG) == 0) {
        kill(runner, SIGKILL);
        waitpid(runner, &status, 0);
    }
    const std::string output = temp.read("out.txt");
    ASSERT_TRUE(boxShown) << output;
    EXPECT_NE(output.find("[       OK ] SignalChild.RecordsThenWaitsInAFatalBox"), std::string::npos) << output;
    // The child's own status: a sanitizer's report at its exit fails it after the case passed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child ended with status " << status << "\n" << output;

    // The performance is in the demo folder, made for it, and replays what was played.
    ASSERT_TRUE(temp.exists("takes/take.dmo")) << output;
    SavedFileLayer savedFileLayer;
    wFile file;
    file.open(temp.file("takes/take.dmo").c_str(), false);
    ASSERT_TRUE(file.isOpen());
    DemoFile take;
    take.import(&file);
    ASSERT_EQ(take.getMessageCount(), 3);
    EXPECT_EQ(take.getMessage(0).index, 7);
    EXPECT_EQ(take.getMessage(1).index, 60);
    EXPECT_EQ(take.getMessage(2).index, 8);
}
