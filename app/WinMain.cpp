#include "app/WinMain.h"

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/DemoClock.h"
#include "app/FatalSignalLine.h"
#include "app/GfxSetupAdapter.h"
#include "app/ProgramState.h"
#include "app/RunLines.h"
#include "app/RunReport.h"
#include "app/SetupDialog.h"
#include "app/SoundSystem.h"
#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/MathHelpers.h"
#include "core/Memory.h"
#include "core/wContainer.h"
#include "platform/gfx/Gfx.h"
#include "platform/os/Clock.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/StopSignals.h"
#include "platform/os/TerminalQueue.h"
#include "platform/win/DesktopGiveBack.h"
#include "platform/win/DisplayLoss.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "render/Renderer.h"
#include "render/TextureFormat.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

const char* const title = "Demo Engine >> Production";

// The adapter object is the Renderer's once it exists; on the paths that end before that it
// is let go here.
void releaseDirect3D()
{
    if (platform::Gfx* gfx = Renderer::getGlobalDirect3D()) {
        Renderer::setGlobalDirect3D(nullptr);
        gfx->release();
    }
}

// The mode is up: start-up ran to its end without a fatal error, a quit or a signal.
bool modeStarted(const Application& application, int fatalErrorsBefore)
{
    return application.isRunning() && application.getMainPart() && fatalErrorCount() == fatalErrorsBefore &&
           !programState.quit && !platform::isQuitPending() && !platform::isEndRequested();
}

// Frame n's file name without its folder.
std::string frameFile(const RenderOut& renderOut, int n)
{
    const String name = renderOut.frameFileName(n);
    return std::string(name.getCString()).substr(name.getPath().getLength()) + ".jpg";
}

RunDescription describeRun(const Application& application, const WindowSettings& settings)
{
    RunDescription run;
    run.mode = demoConfig.getInt("mode");
    run.width = settings.width;
    run.height = settings.height;
    run.fullScreen = settings.fullScreen;
    if (soundSystem.isLoaded()) {
        run.music = soundSystem.getMusicName().getCString();
        run.musicSilent = !soundSystem.getMusicCheck().playable();
    }
    const RenderOut* renderOut = application.getRenderOut();
    run.renderOut = renderOut != nullptr;
    if (renderOut) {
        // Frames go to the current folder unless the prefix names one of its own.
        const String first = renderOut->frameFileName(1);
        String folder = first.getPath();
        if (!isAbsolutePath(folder.getCString()))
            folder = currentDirectory() + folder;
        run.renderOutFolder = folder.getCString();
        run.firstFrameFile = frameFile(*renderOut, 1);
        run.renderOutWidth = renderOut->getFrames().width;
        run.renderOutHeight = renderOut->getFrames().height;
        run.frameRate = renderOut->getFrameRate();
    }
    return run;
}

// The frames drawn so far, for an end said from another thread.
std::atomic<int> framesDrawn{0};

void runMainLoop(Application& application)
{
    while (application.isRunning()) {
        if (programState.quit)
            break;
        if (programState.frameLimit > 0 && application.getFrameNumber() >= programState.frameLimit) {
            programState.endedBy = "DEMO_FRAMES";
            break;
        }
        application.processMessages();
        application.idle();
        framesDrawn.store(application.getFrameNumber());
        platform::sleepMs(2);
    }
}

} // namespace

namespace {

// The run's start for the lines of an end before its mode is up: when the entry point began,
// the fatal errors of the process before this run, the mode once demo.cfg is read, and the
// cause of a start that could not open the program without a fatal error of its own (a
// warning box may still be up when a stop comes). The stop check reads them on any thread.
struct RunStart {
    std::chrono::steady_clock::time_point began;
    int fatalErrorsBefore = 0;
    std::atomic<int> mode{0};
    std::atomic<bool> modeKnown{false};
    std::atomic<const char*> failure{nullptr};
};
RunStart startOfRun;

// The show, for an end said on another thread than the main one: what its start line said
// and when its frames began (both set before up), and the render-out while the application
// holds it (the main thread lets go of it, its counts kept, before the application goes).
// Never destroyed: an end at the exit may read it.
struct RunShow {
    RunDescription run;
    std::chrono::steady_clock::time_point began;
    std::atomic<bool> up{false};
    std::mutex renderOutMutex;
    const RenderOut* renderOut = nullptr;
    int framesWritten = 0;
    std::string lastFrameFile;
};

RunShow& runShow()
{
    static RunShow& show = *new RunShow;
    return show;
}

// The run's start and end lines, and the exit status once the end line is claimed. Never
// destroyed: an end at the exit may say it.
RunLines& runLines()
{
    static RunLines& lines = *new RunLines;
    return lines;
}

struct EndLine {
    std::string text;
    int status = 0;
};

// Says the end line, unless another thread has claimed it: false then.
bool sayEndLine(const EndLine& end)
{
    return runLines().sayEnd(end.text, end.status);
}

// The main thread whose end line another thread said: that thread ends the process.
[[noreturn]] void waitForTheOtherEnd()
{
    for (;;)
        platform::sleepMs(1000);
}

// The main thread's own end, as the run returns: its end line, unless another thread said one
// first, and the terminal's short chance at what is queued for it.
int endOnTheMainThread(const EndLine& end)
{
    if (!sayEndLine(end))
        waitForTheOtherEnd();
    platform::giveTheTerminalItsTime();
    return end.status;
}

// Why the run ended, as the end line says it: a fatal error since the run began, a signal, what
// the user did, the display gone. On whichever thread ends the run.
bool endingCause(RunEnding& ending, int fatalErrorsBefore)
{
    const bool fatal = fatalErrorCount() > fatalErrorsBefore;
    if (fatal)
        ending.fatalError = lastFatalError().getCString();
    // What the user did is the main thread's to say; a signal's end may come from the watch.
    ending.endRequested = platform::isEndRequested();
    if (!ending.endRequested && programState.endedBy)
        ending.endedBy = programState.endedBy;
    if (const char* lost = platform::displayloss::lostDisplay())
        ending.displayLost = lost;
    return fatal;
}

// A run that ends before its mode is up says so on stdout too, as every other end does: when,
// and why (a fatal error, a failed start, a signal, the user's key or window, the display
// gone). The exit status follows. On whichever thread ends the run.
EndLine startUpEnd()
{
    const char* const failure = startOfRun.failure.load();
    RunDescription run;
    run.mode = startOfRun.mode.load();
    run.modeKnown = startOfRun.modeKnown.load();
    RunEnding ending;
    ending.duringStartUp = true;
    ending.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - startOfRun.began).count();
    const bool fatal = endingCause(ending, startOfRun.fatalErrorsBefore);
    if (!fatal && failure)
        ending.fatalError = failure;
    return {RunReport::endLine(run, ending), RunReport::exitStatus(fatal || failure, !ending.displayLost.empty())};
}

// The show's end said from another thread, while the main thread waits on the display or has
// lost it: the frames drawn so far, and those the render-out has written (a frame being saved
// is finished first, as the end waits for every stop hold; those not yet saved are not).
EndLine showEnd()
{
    RunShow& show = runShow();
    RunEnding ending;
    ending.frames = framesDrawn.load();
    ending.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - show.began).count();
    {
        std::lock_guard<std::mutex> lock(show.renderOutMutex);
        if (show.renderOut) {
            ending.framesWritten = show.renderOut->getFramesWritten();
            if (ending.framesWritten > 0)
                ending.lastFrameFile = frameFile(*show.renderOut, ending.framesWritten);
        } else {
            ending.framesWritten = show.framesWritten;
            ending.lastFrameFile = show.lastFrameFile;
        }
    }
    const bool fatal = endingCause(ending, startOfRun.fatalErrorsBefore);
    return {RunReport::endLine(show.run, ending), RunReport::exitStatus(fatal, !ending.displayLost.empty())};
}

// The stop check of the program's own entry, for its whole run: a stop heard while it starts
// (a signal, at the next check point or by the stop watch; Escape or the window closed, on the
// loading screen), a stop or an end the main thread could not carry out as the display did not
// answer it (by the watch, in the show and at the end), and the display gone (on the thread
// that met its loss) each end the run here, in order: a save under way is finished first, no
// frame is drawn after it, no performance played; a container being recorded is not written,
// as it would lack the files not yet read. The end line is said once, by the first end; the
// desktop is given back, and the process ends past every exit handler. After a fatal error the
// status stays 1. While the program starts, a fatal error's own quit lets the loading run to
// its phase's end, as before.
void endTheRun()
{
    if (runLines().endStatus() < 0) {
        const bool lost = platform::displayloss::lostDisplay() != nullptr;
        if (!lost && platform::stopPhase() == platform::StopPhase::CheckPoints && !platform::isEndRequested() &&
            !programState.endedBy)
            return;
        sayEndLine(runShow().up.load() ? showEnd() : startUpEnd());
    }
    FatalSignalLine::ending();
    // No exit handler runs past _Exit: a display mode of full screen goes back here.
    platform::giveBackTheDesktop();
    platform::giveTheTerminalItsTime();
    // The objects of the run stay as they are: the process ends here, past their owners.
    std::_Exit(runLines().endStatus());
}

// The phase of the run's stop check, where the program's own entry set one (a test's process
// may have a check of its own set).
void enterStopPhase(platform::StopPhase phase)
{
    if (programState.stopEndsStartUp)
        platform::setStopPhase(phase);
}

// The main thread's end before the mode is up. failure: see RunStart.
int endBeforeTheMode(const char* failure = nullptr)
{
    if (failure)
        startOfRun.failure = failure;
    enterStopPhase(platform::StopPhase::Ending);
    return endOnTheMainThread(startUpEnd());
}

// The run's span for the fatal errors' report.
struct FatalErrorRun {
    FatalErrorRun() { beginFatalErrorRun(); }
    ~FatalErrorRun() { endFatalErrorRun(); }
    FatalErrorRun(const FatalErrorRun&) = delete;
    FatalErrorRun& operator=(const FatalErrorRun&) = delete;
};

// -- the phases of a run, in the order WinMain takes them ----------------------------------

// A run starts afresh, even when one process runs the program twice: its start for the lines of
// an end before the mode is up, no line said yet, no show up. The program's own entry asks for
// the stop check: a stop from here until the mode is loaded ends the run where it is heard (one
// that came before, in main, at once); past that the watch bounds the end, and the display's
// loss ends the run, to the process's end.
void beginTheRun(int fatalErrorsBefore)
{
    startOfRun.began = std::chrono::steady_clock::now();
    startOfRun.fatalErrorsBefore = fatalErrorsBefore;
    startOfRun.mode = 0;
    startOfRun.modeKnown = false;
    startOfRun.failure = nullptr;
    runLines().begin();
    runShow().up = false;
    framesDrawn = 0;
    if (programState.stopEndsStartUp) {
        platform::setStopCheck(&endTheRun);
        platform::checkForStop();
    }
}

// The engine's set-up, demo.cfg and the command line. False where the run ends here: without
// its configuration, or with a scene it cannot show, nothing waits in a setup dialog for
// choices that were never read.
bool readTheConfiguration(const char* commandLine, int fatalErrorsBefore)
{
    initCOM();
    initMath();
    resetTime();
    initFileIO();
    if (!programState.baseDirectoryOverride.isEmpty())
        baseDirectory = programState.baseDirectoryOverride;
    // A run starts from the file alone, even when one process runs the program twice.
    demoConfig.clear();
    // The command line's scene takes loadedObject's place: a slip in the file's value is said so.
    const String commandLineScene = commandLinePath(commandLine);
    if (!commandLineScene.isEmpty())
        demoConfig.takeElsewhere("loadedObject", String("the command line's scene ") + commandLineScene);
    loadDemoConfig();
    // The mode before the line that says it is known: the stop check may read them meanwhile.
    startOfRun.mode = demoConfig.getEntryCount() > 0 ? demoConfig.getInt("mode") : 0;
    startOfRun.modeKnown = demoConfig.getEntryCount() > 0;
    if (fatalErrorCount() > fatalErrorsBefore)
        return false;
    const String sceneProblem = commandLineProblem(commandLine);
    if (!sceneProblem.isEmpty()) {
        fatalError(sceneProblem);
        return false;
    }
    demoContainer.init(demoConfig.getString("containerFileName"), demoConfig.getBool("generateContainer"));
    applyCommandLineKeepingDataFolders(commandLine, demoConfig);
    return true;
}

// The graphics adapter, the Renderer's from here. False, said in a box, where there is none.
bool openTheGraphics()
{
    platform::Gfx* gfx = platform::Gfx::create();
    if (!gfx) {
        startOfRun.failure = "Couldn't create Direct3D8 interface probably need to set drivers";
        warningBox(startOfRun.failure.load());
        return false;
    }
    Renderer::setGlobalDirect3D(gfx);
    return true;
}

// A dialog no display shows would wait for ever; a screen no display has is 0 x 0: the dialog
// passes with demo.cfg's choices, in a window.
void presetWhereNoDisplayShows(SetupDialog& dialog)
{
    if (!platform::isHeadless())
        return;
    if (!demoConfig.getBool("fastStart")) {
        // Only a file that asks for the dialog is told it is not shown.
        if (demoConfig.has("fastStart"))
            userFileWarning(demoConfig.place("fastStart") +
                            ": fastStart false asks for the setup dialog, which no display can show here; "
                            "started with demo.cfg's choices, as fastStart true does");
        dialog.passAtOnce();
    }
    if (demoConfig.getBool("fullScreen")) {
        userFileWarning(demoConfig.place("fullScreen") +
                        ": fullScreen true, but there is no screen to fill here; started in a window of " +
                        demoConfig.getInt("screenWidth") + " x " + demoConfig.getInt("screenHeight"));
        dialog.presetWindow();
    }
}

// The main window's settings from the choices the dialog took.
WindowSettings settingsChosen(const SetupDialog& dialog, void* instance)
{
    const ResolutionDesc& mode = dialog.chosenMode();
    if (programState.choices.textures16Bit)
        defaultTextureFormat.set15Bit(true);
    const SetupChoices& choices = programState.choices;
    WindowSettings settings;
    settings.width = mode.width;
    settings.height = mode.height;
    settings.fullScreen = choices.fullScreen;
    settings.instance = instance;
    settings.stencil = choices.stencil;
    settings.title = title;
    settings.softwareVertexProcessing = choices.softwareVertex;
    settings.backBufferFormat = GfxSetupAdapter::toTextureFormat(mode.format);
    settings.glow = choices.glow;
    settings.adapter = choices.adapterIndex;
    settings.refreshRate = mode.refreshRate;
    settings.multiSampleType = dialog.chosenSamples();
    return settings;
}

// The names of the sound drivers, for the setup dialog's list.
std::vector<std::string> soundDriverNames()
{
    std::vector<std::string> drivers;
    for (int i = 0; i < SoundSystem::getDriverCount(); ++i)
        drivers.push_back(SoundSystem::getDriverName(i));
    return drivers;
}

// The setup dialog's own message loop, its presets from the configuration. False where the run
// ends there (failure: see RunStart; null where the user left it); the dialog stays the
// caller's to its end, as the end line comes before it goes.
bool runTheSetupDialog(SetupDialog& dialog, void* instance, WindowSettings& settings, const char*& failure)
{
    presetWhereNoDisplayShows(dialog);
    const bool started = dialog.run(true);
    programState.choices = dialog.choices();
    if (!started || programState.choices.cancelled) {
        programState.endedBy = programState.choices.leftBy;
        // Leaving the dialog is the user's choice; a dialog that never opened is not.
        failure = dialog.wasOpened() ? nullptr : "the setup dialog could not be opened";
        return false;
    }
    if (!dialog.checkSelection()) {
        failure = "ModeSelection failed";
        return false;
    }
    settings = settingsChosen(dialog, instance);
    return true;
}

// The main window and the mode's loading. Whether the mode is up; from here the main thread
// carries out a stop itself, and the watch bounds it where the display does not answer.
bool startTheMode(const WindowSettings& settings, int fatalErrorsBefore)
{
    Renderer::deviceResetCount = 0;
    soundSystem.selectDriver(programState.choices.soundDriverIndex);
    FatalSignalLine::startingMode(demoConfig.getInt("mode"));
    programState.application = new Application();
    programState.application->createWindow(settings);
    const bool modeUp = modeStarted(*programState.application, fatalErrorsBefore);
    enterStopPhase(modeUp ? platform::StopPhase::OwnStop : platform::StopPhase::Ending);
    return modeUp;
}

// What the show's start line says. The command line's scene takes the place of loadedObject,
// which only some modes read: a mode that reads none says so.
RunDescription describeTheShow(const WindowSettings& settings, const char* commandLine)
{
    const RunDescription run = describeRun(*programState.application, settings);
    const String scene = commandLinePath(commandLine);
    if (!scene.isEmpty() && !demoConfig.wasRead("loadedObject"))
        userWarning(String("command line: ") + scene + " is not shown: mode " + run.mode + " (" +
                    RunReport::modeName(run.mode) + ") shows no scene named on the command line");
    return run;
}

// The show is up before its start line: an end said on another thread after that line (a stop
// the watch carries out, the display's loss) is the show's, never the start-up's. An end
// another thread said meanwhile (the display lost just now) is the run's last line: no start
// line after it.
void sayTheShowIsUp(const RunDescription& run, std::chrono::steady_clock::time_point began)
{
    {
        RunShow& show = runShow();
        std::lock_guard<std::mutex> lock(show.renderOutMutex);
        show.run = run;
        show.began = began;
        show.renderOut = programState.application->getRenderOut();
        show.up = true;
    }
    runLines().sayStart(RunReport::startLine(run));
    FatalSignalLine::modeUp(!run.music.empty());
}

// The show's end on the main thread: its frames counted (the render-out's last ones saved
// before its count is read), then the application, the adapter, the container and the sound
// thread let go, before the process (and SDL) goes.
RunEnding closeTheShow(std::chrono::steady_clock::time_point began)
{
    FatalSignalLine::ending();
    RunEnding ending;
    ending.frames = programState.application->getFrameNumber();
    ending.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    programState.application->finishRenderOut();
    if (const RenderOut* renderOut = programState.application->getRenderOut()) {
        ending.framesWritten = renderOut->getFramesWritten();
        if (ending.framesWritten > 0)
            ending.lastFrameFile = frameFile(*renderOut, ending.framesWritten);
    }
    {
        RunShow& show = runShow();
        std::lock_guard<std::mutex> lock(show.renderOutMutex);
        show.renderOut = nullptr;
        show.framesWritten = ending.framesWritten;
        show.lastFrameFile = ending.lastFrameFile;
    }
    delete programState.application;
    programState.application = nullptr;
    releaseDirect3D();
    demoContainer.save();
    soundSystem.shutdown();
    return ending;
}

} // namespace

int WinMain(void* instance, void*, const char* commandLine, int)
{
    const FatalErrorRun fatalErrorRun;
    // A fatal error anywhere in this run, shutdown included, makes the exit status non-zero;
    // so does a start-up that ends before the main window.
    const int fatalErrorsBefore = fatalErrorCount();
    beginTheRun(fatalErrorsBefore);
    programState.instance = instance;
    if (!readTheConfiguration(commandLine, fatalErrorsBefore) || !openTheGraphics())
        return endBeforeTheMode();
    WindowSettings settings;
    {
        programState.quit = false;
        programState.endedBy = nullptr;
        programState.sizeMove = false;
        GfxSetupAdapter adapter(Renderer::getGlobalDirect3D());
        SetupDialog dialog(adapter, demoConfig, soundDriverNames());
        const char* failure = nullptr;
        if (!runTheSetupDialog(dialog, instance, settings, failure)) {
            releaseDirect3D();
            return endBeforeTheMode(failure);
        }
    }
    const bool modeUp = startTheMode(settings, fatalErrorsBefore);
    const RunDescription run = modeUp ? describeTheShow(settings, commandLine) : RunDescription{};
    const auto runStart = std::chrono::steady_clock::now();
    if (modeUp)
        sayTheShowIsUp(run, runStart);
    runMainLoop(*programState.application);
    enterStopPhase(platform::StopPhase::Ending);
    RunEnding ending = closeTheShow(runStart);
    if (!modeUp)
        return endBeforeTheMode();
    const bool fatal = endingCause(ending, fatalErrorsBefore);
    return endOnTheMainThread(
        {RunReport::endLine(run, ending), RunReport::exitStatus(fatal, !ending.displayLost.empty())});
}
