#include "app/WinMain.h"

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/DemoClock.h"
#include "app/FatalSignalLine.h"
#include "app/GfxSetupAdapter.h"
#include "app/ProgramState.h"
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
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "render/Renderer.h"
#include "render/TextureFormat.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// A run that ends before its mode is up says so on stdout too, as every other end does: when,
// and why (a fatal error, a failed start, a signal, the user's key or window). The exit status
// follows. On whichever thread ends the run.
int startUpEndLine()
{
    const bool fatal = fatalErrorCount() > startOfRun.fatalErrorsBefore;
    const char* const failure = startOfRun.failure.load();
    RunDescription run;
    run.mode = startOfRun.mode.load();
    run.modeKnown = startOfRun.modeKnown.load();
    RunEnding ending;
    ending.duringStartUp = true;
    ending.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - startOfRun.began).count();
    if (fatal)
        ending.fatalError = lastFatalError().getCString();
    else if (failure)
        ending.fatalError = failure;
    // What the user did is the main thread's to say; a signal's end may come from the watch.
    ending.endRequested = platform::isEndRequested();
    if (!ending.endRequested && programState.endedBy)
        ending.endedBy = programState.endedBy;
    platform::outputUserLine(RunReport::endLine(run, ending).c_str());
    return RunReport::exitStatus(fatal || failure);
}

// The end of the start's stop span, where the program's own entry began one (a test's
// process may have a check of its own set).
void endStopSpan()
{
    if (programState.stopEndsStartUp)
        platform::setStopCheck(nullptr);
}

// The main thread's end before the mode is up. failure: see RunStart. The stop span ends
// first, so that its watch cannot say the end a second time.
int endBeforeTheMode(const char* failure = nullptr)
{
    if (failure)
        startOfRun.failure = failure;
    endStopSpan();
    return startUpEndLine();
}

// A stop heard while the program starts (a signal, at the next check point or by the stop
// watch; Escape or the window closed, on the loading screen) ends the run there, in order:
// nothing is half written then (a save under a temporary name is waited for, no frame is drawn
// yet, no performance played). The end line and the status are those of every end before the
// mode is up; after a fatal error the status stays 1. A fatal error's own quit lets the loading
// run to its phase's end, as before. The span runs from the entry point's first steps (the
// configuration, the device's creation, the setup dialog, the sound driver's choice) to the
// end of the loading.
void endAtAStopWhileStarting()
{
    if (!platform::isEndRequested() && !programState.endedBy)
        return;
    FatalSignalLine::ending();
    const int status = startUpEndLine();
    // No exit handler runs past _Exit: a display mode of full screen goes back here.
    platform::giveBackTheDesktop();
    std::fflush(nullptr);
    // The objects of the loading stay as they are: the process ends here, past their owners.
    std::_Exit(status);
}

// The run's span for the fatal errors' report.
struct FatalErrorRun {
    FatalErrorRun() { beginFatalErrorRun(); }
    ~FatalErrorRun() { endFatalErrorRun(); }
    FatalErrorRun(const FatalErrorRun&) = delete;
    FatalErrorRun& operator=(const FatalErrorRun&) = delete;
};

} // namespace

int WinMain(void* instance, void*, const char* commandLine, int)
{
    const FatalErrorRun fatalErrorRun;
    // A fatal error anywhere in this run, shutdown included, makes the exit status non-zero;
    // so does a start-up that ends before the main window.
    const int fatalErrorsBefore = fatalErrorCount();
    startOfRun.began = std::chrono::steady_clock::now();
    startOfRun.fatalErrorsBefore = fatalErrorsBefore;
    startOfRun.mode = 0;
    startOfRun.modeKnown = false;
    startOfRun.failure = nullptr;
    // The program's own entry asks for it: a stop from here until the mode is loaded ends the
    // run where it is heard (one that came before, in main, at once).
    if (programState.stopEndsStartUp) {
        platform::setStopCheck(&endAtAStopWhileStarting);
        platform::checkForStop();
    }
    programState.instance = instance;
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
    // Without its configuration, or with a scene it cannot show, the run ends here: nothing
    // waits in a setup dialog for choices that were never read.
    if (fatalErrorCount() > fatalErrorsBefore)
        return endBeforeTheMode();
    const String sceneProblem = commandLineProblem(commandLine);
    if (!sceneProblem.isEmpty()) {
        fatalError(sceneProblem);
        return endBeforeTheMode();
    }
    demoContainer.init(demoConfig.getString("containerFileName"), demoConfig.getBool("generateContainer"));
    applyCommandLineKeepingDataFolders(commandLine, demoConfig);

    platform::Gfx* gfx = platform::Gfx::create();
    if (!gfx) {
        startOfRun.failure = "Couldn't create Direct3D8 interface probably need to set drivers";
        warningBox(startOfRun.failure.load());
        return endBeforeTheMode();
    }
    Renderer::setGlobalDirect3D(gfx);

    // The setup dialog: presets from the configuration, then its own message loop.
    programState.quit = false;
    programState.endedBy = nullptr;
    programState.sizeMove = false;
    GfxSetupAdapter adapter(gfx);
    std::vector<std::string> drivers;
    for (int i = 0; i < SoundSystem::getDriverCount(); ++i)
        drivers.push_back(SoundSystem::getDriverName(i));
    WindowSettings settings;
    {
        SetupDialog dialog(adapter, demoConfig, drivers);
        // A dialog no display shows would wait for ever; a screen no display has is 0 x 0.
        if (platform::isHeadless()) {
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
        const bool started = dialog.run(true);
        programState.choices = dialog.choices();
        if (!started || programState.choices.cancelled) {
            programState.endedBy = programState.choices.leftBy;
            releaseDirect3D();
            // Leaving the dialog is the user's choice; a dialog that never opened is not.
            return endBeforeTheMode(dialog.wasOpened() ? nullptr : "the setup dialog could not be opened");
        }
        if (!dialog.checkSelection()) {
            releaseDirect3D();
            return endBeforeTheMode("ModeSelection failed");
        }
        const ResolutionDesc& mode = dialog.chosenMode();
        if (programState.choices.textures16Bit)
            defaultTextureFormat.set15Bit(true);
        const SetupChoices& choices = programState.choices;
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
    }

    Renderer::deviceResetCount = 0;
    soundSystem.selectDriver(programState.choices.soundDriverIndex);

    FatalSignalLine::startingMode(demoConfig.getInt("mode"));
    programState.application = new Application();
    programState.application->createWindow(settings);
    // The mode is loaded (or its start failed): the stop span is over.
    endStopSpan();
    const bool modeUp = modeStarted(*programState.application, fatalErrorsBefore);
    RunDescription run;
    if (modeUp) {
        run = describeRun(*programState.application, settings);
        // The command line's scene takes the place of loadedObject, which only some modes read.
        const String scene = commandLinePath(commandLine);
        if (!scene.isEmpty() && !demoConfig.wasRead("loadedObject"))
            userWarning(String("command line: ") + scene + " is not shown: mode " + run.mode + " (" +
                        RunReport::modeName(run.mode) + ") shows no scene named on the command line");
        platform::outputUserLine(RunReport::startLine(run).c_str());
        FatalSignalLine::modeUp(!run.music.empty());
    }
    const auto runStart = std::chrono::steady_clock::now();
    runMainLoop(*programState.application);
    FatalSignalLine::ending();
    RunEnding ending;
    ending.frames = programState.application->getFrameNumber();
    ending.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();

    // The render-out's last frames are saved before its count is read.
    programState.application->finishRenderOut();
    if (const RenderOut* renderOut = programState.application->getRenderOut()) {
        ending.framesWritten = renderOut->getFramesWritten();
        if (ending.framesWritten > 0)
            ending.lastFrameFile = frameFile(*renderOut, ending.framesWritten);
    }
    delete programState.application;
    programState.application = nullptr;
    releaseDirect3D();
    demoContainer.save();
    // The sound thread is stopped before the process (and SDL) goes.
    soundSystem.shutdown();

    if (!modeUp)
        return endBeforeTheMode();
    const bool fatal = fatalErrorCount() > fatalErrorsBefore;
    ending.endRequested = platform::isEndRequested();
    ending.endedBy = programState.endedBy ? programState.endedBy : "";
    if (fatal)
        ending.fatalError = lastFatalError().getCString();
    platform::outputUserLine(RunReport::endLine(run, ending).c_str());
    return RunReport::exitStatus(fatal);
}
