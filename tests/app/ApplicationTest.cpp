#include "tests/app/AppFixture.h"

#include "app/DemoClock.h"
#include "app/DemoFile.h"
#include "core/wFile.h"
#include "render/EngineContext.h"
#include "app/Midi.h"
#include "app/ProgramState.h"
#include "app/SoundSystem.h"
#include "core/IniFile.h"
#include "core/MathHelpers.h"
#include "platform/gfx/Gfx.h"
#include "platform/midi/MemoryMidiBackend.h"
#include "platform/midi/MidiBackend.h"
#include "platform/os/Clock.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"
#include "app/ScreenShot.h"
#include "core/FileIO.h"
#include "core/SafeFile.h"
#include "tests/support/OggTestMusic.h"
#include "tests/support/SdlInput.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

std::string prefixConfig(const TempDirectory& temp, int frameRate, int x, int y)
{
    return "renderOut true\nframeRate " + std::to_string(frameRate) + "\nrenderOutX " + std::to_string(x) +
           "\nrenderOutY " + std::to_string(y) + "\njpegPrefix \"" + temp.path() + "frame\"\n";
}

} // namespace

// Rendering out, the run ends by itself with the frame at the music's end (the first frame at
// or past it), as a quit ends it; a live run plays on after the music.
TEST_F(AppFixture, RenderOutEndsWithTheFrameAtTheMusicsEnd)
{
    const std::vector<unsigned char>& music = oggtest::music(22050);
    writeWholeFile(temp.path() + "short.ogg", std::string(music.begin(), music.end()));
    const std::string musicKeys = "musicPath \"" + temp.path() + "\"\nmusicFileName \"short\"\n";
    configure(prefixConfig(temp, 25, 32, 24) + musicKeys);
    start(64, 48);
    ASSERT_TRUE(app->isRenderingOut());
    EXPECT_NEAR(app->getRenderOut()->getEnd(), 0.5, 1e-9);
    // Frame 14 shows 0.52 s; the pass after it takes the quit.
    EXPECT_EQ(run(100), 15);
    EXPECT_FALSE(app->isRunning());
    ASSERT_NE(TestMainPart::last, nullptr);
    EXPECT_EQ(TestMainPart::last->steps.size(), 14u);
    EXPECT_TRUE(debug.boxes().empty());
    finish();
    for (int n = 1; n <= 14; ++n)
        EXPECT_TRUE(temp.exists(std::string("frame000") + (n < 10 ? "0" : "") + std::to_string(n) + ".jpg")) << n;
    EXPECT_FALSE(temp.exists("frame00015.jpg"));

    configure(musicKeys);
    start(64, 48);
    EXPECT_FALSE(app->isRenderingOut());
    EXPECT_EQ(run(40), 40);
    EXPECT_TRUE(app->isRunning());
}

// A frame that cannot be saved whole ends the run with a fatal report naming it; no frame
// after it is written, so the numbered files never have a hole.
TEST_F(AppFixture, RenderOutFrameThatCannotBeSavedEndsTheRun)
{
    SafeFile::setStepHook([](SafeFile::Step step, const char* target) {
        return step == SafeFile::Step::Rename && std::strstr(target, "frame00003.jpg") ? EIO : 0;
    });
    configure(prefixConfig(temp, 25, 32, 24));
    start(64, 48);
    EXPECT_LT(run(30), 30);
    EXPECT_FALSE(app->isRunning());
    finish();
    SafeFile::setStepHook(nullptr);
    EXPECT_EQ(folderEntries(temp.path()), (std::set<std::string>{"frame00001.jpg", "frame00002.jpg"}));
    ASSERT_EQ(debug.boxes().size(), 1u);
    // No frame00003.jpg stood there: the rename is named as it was, with no old file.
    EXPECT_EQ(debug.boxes()[0].text, "JpegFile : Can't write " + temp.path() +
                                         "frame00003.jpg (renaming it into place failed: Input/output error)");
}

// A screenshot that cannot be saved whole is as fatal.
TEST_F(AppFixture, ScreenShotThatCannotBeSavedIsFatal)
{
    start(64, 48);
    run(1);
    const std::string before = currentDirectory().getCString();
    ASSERT_EQ(::chdir(temp.path().c_str()), 0);
    SafeFile::setStepHook([](SafeFile::Step step, const char*) { return step == SafeFile::Step::SyncFile ? EIO : 0; });
    const bool saved = saveScreenShot(app->getRenderer());
    SafeFile::setStepHook(nullptr);
    ASSERT_EQ(::chdir(before.c_str()), 0);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(folderEntries(temp.path()).empty());
    ASSERT_EQ(debug.boxes().size(), 1u);
    EXPECT_EQ(debug.boxes()[0].text,
              "JpegFile : Can't write screenShot.jpg (syncing the file failed: Input/output error)");
    EXPECT_EQ(run(3), 1) << "the quit ends the loop";
}

// Rendering out, the clock reads 0 from the start, before the first frame pins it: the MIDI
// replay polled ahead of that frame does not take the live clock (with no sound, the seconds
// since the counter's origin) and so skip the performance's beginning.
TEST_F(AppFixture, RenderOutPinsTheClockBeforeTheFirstFrame)
{
    DemoFile demo;
    demo.addMessage(DemoFileMessage(DemoFileMessage::Controller, 7, 127.0f, 0.1f));
    {
        wFile file;
        file.open((temp.path() + "take.dmo").c_str(), true);
        demo.serialize(&file);
        file.close();
    }
    configure(prefixConfig(temp, 25, 32, 24) + "demoPath \"" + temp.path() + "\"\ndemoFileName \"take\"\n");
    engineContext.getFaders().setSize(0);
    start(64, 48);
    ASSERT_NE(TestMainPart::last, nullptr);
    EXPECT_TRUE(isTimeFixed());
    EXPECT_EQ(peekTime(), 0.0);
    // Each pass polls at the time the frame before it pinned: 0, 0, 0.04, 0.08, 0.12.
    run(4);
    EXPECT_EQ(TestMainPart::last->getFader(7), 0.0f) << "0.08 s: not yet";
    run(1);
    EXPECT_EQ(TestMainPart::last->getFader(7), 1.0f) << "0.12 s";
    engineContext.getFaders().setSize(0);
}

// A render-out asked for that cannot be made ends the start as a fatal error (the exit status
// is 1): the main part is made but never started, the loop ends at its first pass, and no
// frame file is made, not even an empty one.
TEST_F(AppFixture, ARenderOutThatCannotBeMadeEndsTheStart)
{
    configure(prefixConfig(temp, 0, 32, 24));
    start();
    EXPECT_FALSE(app->isRenderingOut());
    ASSERT_EQ(debug.boxes().size(), 1u);
    EXPECT_EQ(debug.boxes()[0].text,
              "RenderOut::start - frameRate 0: render-out needs a frame rate of 1 or more; no frames written");
    ASSERT_NE(TestMainPart::last, nullptr);
    EXPECT_TRUE(TestMainPart::last->calls.empty());
    EXPECT_FALSE(isTimeFixed());
    EXPECT_EQ(run(3), 1);
    EXPECT_FALSE(app->isRunning());
    finish();
    EXPECT_TRUE(folderEntries(temp.path()).empty());
}

TEST_F(AppFixture, KeyAGivesKeyScreenshotAndRelease)
{
    start();
    run(1);
    pushKey(SDLK_a, SDL_SCANCODE_A, true);
    pushKey(SDLK_a, SDL_SCANCODE_A, false);
    run(2);
    ASSERT_NE(TestMainPart::last, nullptr);
    const std::vector<std::string> expected = {"onKey(65,false)", "screenShot", "onKey(65,true)"};
    EXPECT_EQ(TestMainPart::last->input, expected);
    EXPECT_TRUE(app->isRunning());
}

namespace {

// A mode that keeps the defaults of screenShot and onKey.
class DefaultKeysMode : public MainPart {
public:
    explicit DefaultKeysMode(Renderer* renderer) : renderer(renderer) {}
    void render(EngineObject*, int) override {}
    void update(double) override {}
    Renderer* getRenderer() override { return renderer; }
    void init() override {}
    void precache() override {}
    void setGlow(bool) override {}
    Renderer* renderer;
};

} // namespace

TEST_F(AppFixture, DefaultMainPartLogsPressScreenshotAndRelease)
{
    Application::registerMode(1, [](Renderer* renderer) -> MainPart* { return new DefaultKeysMode(renderer); });
    start();
    run(1);
    debug.clear();
    pushKey(SDLK_a, SDL_SCANCODE_A, true);
    pushKey(SDLK_a, SDL_SCANCODE_A, false);
    run(2);
    EXPECT_EQ(debug.count("MainPart - function not implemented"), 3);
}

TEST_F(AppFixture, EscapeEndsTheLoop)
{
    start();
    run(1);
    pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
    EXPECT_LT(run(10), 10);
    EXPECT_FALSE(app->isRunning());
    ASSERT_NE(TestMainPart::last, nullptr);
    EXPECT_EQ(TestMainPart::last->input.front(), "onKey(27,false)");
}

TEST_F(AppFixture, MouseGoesToTheMainPartAsClientFractionsWithItsButtons)
{
    start(64, 48);
    run(1);
    ASSERT_EQ(app->getClientWidth(), 64);
    ASSERT_EQ(app->getClientHeight(), 48);
    pushMouseMotion(64, 12);
    pushMouseMotion(16, 48);
    pushMouseButton(SDL_BUTTON_LEFT, true, 16, 48);
    pushMouseButton(SDL_BUTTON_LEFT, false, 16, 48);
    pushMouseButton(SDL_BUTTON_MIDDLE, true, 16, 48);
    pushMouseButton(SDL_BUTTON_MIDDLE, false, 16, 48);
    pushMouseButton(SDL_BUTTON_RIGHT, true, 16, 48);
    pushMouseButton(SDL_BUTTON_RIGHT, false, 16, 48);
    run(2);
    TestMainPart& part = *TestMainPart::last;
    ASSERT_EQ(part.mouseX.size(), 2u);
    // The right edge of the client area is exactly 1.0.
    EXPECT_EQ(part.mouseX[0], 1.0f);
    EXPECT_EQ(part.mouseY[0], 0.25f);
    EXPECT_EQ(part.mouseX[1], 0.25f);
    EXPECT_EQ(part.mouseY[1], 1.0f);
    const std::vector<std::string> buttons = {"left down", "left up", "middle down", "middle up", "right down", "right up"};
    EXPECT_EQ(part.input, buttons);
}

TEST_F(AppFixture, F11SwitchesBetweenFullScreenAndA640x480Window)
{
    start(640, 480, true);
    run(1);
    ASSERT_TRUE(app->isFullScreen());
    for (bool fullScreen : {false, true, false}) {
        SCOPED_TRACE(fullScreen ? "to full screen" : "to a window");
        pushKey(SDLK_F11, SDL_SCANCODE_F11, true);
        run(2);
        EXPECT_EQ(app->isFullScreen(), fullScreen);
        EXPECT_EQ(app->getRenderer()->getWindowDesc().width, 640);
        EXPECT_EQ(app->getRenderer()->getWindowDesc().height, 480);
        EXPECT_EQ(app->getClientWidth(), 640);
        EXPECT_EQ(app->getClientHeight(), 480);
        // The switch pauses the frame only while it runs.
        EXPECT_TRUE(app->isActive());
        EXPECT_FALSE(isTimePaused());
        const int frames = app->getFrameNumber();
        run(1);
        EXPECT_EQ(app->getFrameNumber(), frames + 1);
    }
}

TEST_F(AppFixture, SizeMovePausesFramesAndClockUntilItEnds)
{
    start();
    run(2);
    ASSERT_TRUE(app->isActive());
    const int frames = app->getFrameNumber();
    ASSERT_GT(frames, 0);

    postMessage(app->getWindow(), WM_ENTERSIZEMOVE, 0, 0);
    run(1);
    EXPECT_FALSE(app->isActive());
    EXPECT_TRUE(programState.sizeMove);
    EXPECT_TRUE(isTimePaused());
    const double pausedAt = peekTime();
    sleepMs(200);
    EXPECT_EQ(peekTime(), pausedAt);
    EXPECT_EQ(app->getFrameNumber(), frames);

    const auto resumed = std::chrono::steady_clock::now();
    postMessage(app->getWindow(), WM_EXITSIZEMOVE, 0, 0);
    run(1);
    const double sinceResumed = std::chrono::duration<double>(std::chrono::steady_clock::now() - resumed).count();
    EXPECT_TRUE(app->isActive());
    EXPECT_FALSE(programState.sizeMove);
    EXPECT_FALSE(isTimePaused());
    EXPECT_EQ(app->getFrameNumber(), frames + 1);
    // The step after the pause holds only time that passed after it, not the 200 ms paused.
    EXPECT_LE(TestMainPart::last->steps.back(), sinceResumed);
}

TEST_F(AppFixture, FrameCallsUpdateThenRenderWithPassOne)
{
    start();
    ASSERT_NE(TestMainPart::last, nullptr);
    const std::vector<std::string> startUp = {"init", "precache"};
    EXPECT_EQ(TestMainPart::last->calls, startUp);
    run(2);
    const std::vector<std::string> expected = {"init", "precache", "update", "render 1", "update", "render 1"};
    EXPECT_EQ(TestMainPart::last->calls, expected);
    EXPECT_EQ(app->getFrameNumber(), 2);
    EXPECT_EQ(MainPart::getCurrent(), TestMainPart::last);
}

TEST_F(AppFixture, NoRenderShowsDimPurpleAndNeverCallsRender)
{
    configure("noRender true");
    start();
    run(3);
    EXPECT_EQ(TestMainPart::last->renders, 0);
    EXPECT_EQ(TestMainPart::last->steps.size(), 3u);
    SmartPtr<RenderTarget> target = app->getRenderer()->getTarget();
    ASSERT_TRUE(target);
    SmartPtr<Image> picture = target->getImage(0);
    ASSERT_TRUE(picture && !picture->isEmpty());
    const std::uint32_t p = picture->getPixels()[0];
    EXPECT_LE(int((p >> 16) & 0xFF), 154);
    EXPECT_EQ(int((p >> 8) & 0xFF), 0);
    EXPECT_LE(int(p & 0xFF), 154);

    // From seed 1 the frame draws 41 then 18467: red 41 / 32767 * 0.6, blue 18467 / 32767 * 0.6
    // (86 of 255), over the whole target.
    engineSrand(1);
    run(1);
    SmartPtr<Image> seeded = target->getImage(0);
    ASSERT_TRUE(seeded && !seeded->isEmpty());
    const int w = seeded->getWidth(), h = seeded->getHeight();
    for (int index : {0, w - 1, (h / 2) * w + w / 2, w * h - 1}) {
        const std::uint32_t q = seeded->getPixels()[index];
        EXPECT_NEAR(int((q >> 16) & 0xFF), 0, 2) << index;
        EXPECT_EQ(int((q >> 8) & 0xFF), 0) << index;
        EXPECT_NEAR(int(q & 0xFF), 86, 2) << index;
    }
}

TEST_F(AppFixture, MidiPollingHandsTheMainPartFadersAndNotes)
{
    MemoryMidiBackend midi;
    MidiBackend* previous = MidiBackend::setCurrent(&midi);
    const unsigned port = midi.addPort("test port");
    programState.choices.createMidi = true;
    configure("midiInputPort \"test port\"\nsaveDemo false");
    engineContext.getFaders().setSize(0);
    start();
    midi.send(port, {0xB0, 7, 127});
    midi.send(port, {0x90, 60, 100});
    run(2);
    TestMainPart& part = *TestMainPart::last;
    EXPECT_EQ(engineContext.getFaders().getSize(), 255);
    EXPECT_EQ(part.getFader(7), 1.0f);
    EXPECT_EQ(part.currentNote, 60);
    ASSERT_EQ(part.notes.size(), 50u);
    EXPECT_EQ(part.notes[12], 100);
    EXPECT_EQ(part.noteCalls % 50, 0);
    delete app;
    app = nullptr;
    MidiBackend::setCurrent(previous);
    engineContext.getFaders().setSize(0);
}

TEST_F(AppFixture, FatalStartUpErrorSkipsWhatNeedsTheFailedObjectAndEndsAtTheFirstPass)
{
    struct Row {
        const char* name;
        const char* fatal;
    };
    for (const Row row : {Row{"mode", "Application::init - mode not built:3"},
                          Row{"class", "Couldn't register WndClass"},
                          Row{"device", nullptr}}) {
        SCOPED_TRACE(row.name);
        debug.clear();
        configure(std::string(row.name) == "mode" ? "mode 3" : "");
        if (std::string(row.name) == "class") {
            // Another program's class of the same name is in the way.
            ASSERT_TRUE(registerClass("MyWindow", [](HWND h, unsigned m, WPARAM w, LPARAM l) {
                return defWindowProc(h, m, w, l);
            }));
        }
        if (std::string(row.name) == "device") {
            Renderer::getGlobalDirect3D()->release();
            Renderer::setGlobalDirect3D(nullptr);
        }
        start();
        ASSERT_TRUE(app->isRunning());
        EXPECT_EQ(app->getMainPart(), nullptr);
        EXPECT_EQ(TestMainPart::last, nullptr);
        if (row.fatal) {
            EXPECT_EQ(debug.countStarting(row.fatal), 1);
        }
        EXPECT_FALSE(debug.boxes().empty());
        // The quit the fatal error posted ends the loop in its first pass, without a frame.
        EXPECT_EQ(run(5), 1);
        EXPECT_FALSE(app->isRunning());
        EXPECT_EQ(app->getFrameNumber(), 0);
        finish();
    }
}

TEST_F(AppFixture, WindowProcedureTable)
{
    for (bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
        start(64, 48, fullScreen);
        run(1);
        ASSERT_EQ(app->isFullScreen(), fullScreen);
        const HWND window = app->getWindow();
        std::vector<unsigned> seen;
        setCallProcHook([&](HWND, unsigned message, WPARAM, LPARAM) { seen.push_back(message); });
        auto saw = [&](unsigned message) {
            for (unsigned m : seen)
                if (m == message)
                    return true;
            return false;
        };

        // Moving, sizing and the screen saver are swallowed in full screen only.
        for (WPARAM command : {WPARAM(SC_MOVE), WPARAM(SC_SIZE)}) {
            seen.clear();
            EXPECT_EQ(sendMessage(window, WM_SYSCOMMAND, command, 0), 0);
            EXPECT_EQ(saw(WM_ENTERSIZEMOVE), !fullScreen) << command;
            EXPECT_TRUE(app->isActive());
        }
        // The cursor is hidden over a full-screen window.
        setCursor(loadArrowCursor());
        const LRESULT cursor = sendMessage(window, WM_SETCURSOR, WPARAM(window), makeLParam(HTCLIENT, WM_MOUSEMOVE));
        if (fullScreen) {
            EXPECT_EQ(cursor, 1);
            EXPECT_EQ(setCursor(loadArrowCursor()), nullptr);
        }
        // The background is never erased outside a move.
        EXPECT_EQ(sendMessage(window, WM_ERASEBKGND, 0, 0), 1);
        // Activation activates whatever it says.
        app->setActive(false);
        EXPECT_EQ(sendMessage(window, WM_ACTIVATE, WA_INACTIVE, 0), 0);
        EXPECT_TRUE(app->isActive());
        EXPECT_FALSE(isTimePaused());
        // A minimised window keeps its client size.
        const int clientWidth = app->getClientWidth();
        ASSERT_GT(clientWidth, 0);
        EXPECT_EQ(sendMessage(window, WM_SIZE, SIZE_MINIMIZED, 0), 0);
        EXPECT_EQ(app->getClientWidth(), clientWidth);
        setCallProcHook({});

        // WM_DESTROY stops the frames and ends the loop.
        EXPECT_EQ(sendMessage(window, WM_DESTROY, 0, 0), 0);
        EXPECT_FALSE(app->isActive());
        EXPECT_TRUE(isTimePaused());
        EXPECT_TRUE(isQuitPending());
        EXPECT_EQ(run(3), 1);
        EXPECT_FALSE(app->isRunning());
        finish();
    }
}

TEST_F(AppFixture, ClosingTheWindowEndsTheLoopAndShutdownGoesCleanly)
{
    start();
    run(1);
    const HWND window = app->getWindow();
    // What the close button of the frame sends.
    postMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The quit comes after the close within the same pass.
    EXPECT_EQ(run(5), 1);
    EXPECT_FALSE(app->isRunning());
    // The window goes with the Application, after the device.
    EXPECT_TRUE(isWindow(window));
    delete app;
    app = nullptr;
    EXPECT_FALSE(isWindow(window));
}

TEST_F(AppFixture, ASignalEndsTheWaitForAFirstNoteThatNeverComes)
{
    MemoryMidiBackend midi;
    MidiBackend* previous = MidiBackend::setCurrent(&midi);
    midi.addPort("test port");
    programState.choices.createMidi = true;
    configure("midiInputPort \"test port\"\nwaitForSyncSignal true\nsaveDemo false");
    // Nobody plays; SIGTERM comes, as SDL hands it on.
    std::thread signal([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sdlInput::quit();
    });
    // The wait has no time limit of its own: that start() returns at all is the signal's doing.
    start();
    signal.join();
    EXPECT_EQ(app->getMidi()->getDemoFile().getMessageCount(), 0) << "no sync batch was recorded";
    // The loop then ends at once, in order.
    EXPECT_LE(run(5), 2);
    EXPECT_FALSE(app->isRunning());
    delete app;
    app = nullptr;
    MidiBackend::setCurrent(previous);
    engineContext.getFaders().setSize(0);
}

TEST_F(AppFixture, StartWaitsForTheFirstNoteAndRecordsItAtTheStart)
{
    MemoryMidiBackend midi;
    MidiBackend* previous = MidiBackend::setCurrent(&midi);
    const unsigned port = midi.addPort("test port");
    programState.choices.createMidi = true;
    configure("midiInputPort \"test port\"\nwaitForSyncSignal true\nsaveDemo false");
    // The engine's clock moves a microsecond at each reading: the times compared below do not
    // hang on how promptly a loaded machine runs the main thread.
    std::atomic<std::int64_t> ticks{1000000000};
    const platform::ClockSource previousClock = platform::setClockSource([&ticks] { return ticks.fetch_add(1000); });
    // The performer plays the first note a moment after loading is done.
    const auto before = std::chrono::steady_clock::now();
    std::thread performer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        midi.send(port, {0x90, 60, 100});
    });
    start();
    const auto waited = std::chrono::steady_clock::now() - before;
    performer.join();
    ASSERT_NE(TestMainPart::last, nullptr);
    EXPECT_EQ(app->getMidi()->getCurrentNote(), 60);
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    const DemoFile& recorded = app->getMidi()->getDemoFile();
    ASSERT_EQ(recorded.getMessageCount(), 1);
    EXPECT_EQ(recorded.getMessage(0).type, int(DemoFileMessage::Note));
    EXPECT_EQ(recorded.getMessage(0).index, 60);
    EXPECT_EQ(recorded.getMessage(0).value, 100.0f);
    EXPECT_NEAR(recorded.getMessage(0).time, app->getStartTime(), 0.02);
    delete app;
    app = nullptr;
    platform::setClockSource(previousClock);
    MidiBackend::setCurrent(previous);
    engineContext.getFaders().setSize(0);
}
