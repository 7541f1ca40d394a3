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
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "render/Renderer.h"
#include "render/TextureFormat.h"

#include <chrono>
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
    const int failedStart = RunReport::exitStatus(true);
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
    // Without its configuration, or with a scene it cannot show, the run ends here: nothing
    // waits in a setup dialog for choices that were never read.
    if (fatalErrorCount() > fatalErrorsBefore)
        return failedStart;
    const String sceneProblem = commandLineProblem(commandLine);
    if (!sceneProblem.isEmpty()) {
        fatalError(sceneProblem);
        return failedStart;
    }
    demoContainer.init(demoConfig.getString("containerFileName"), demoConfig.getBool("generateContainer"));
    applyCommandLineKeepingDataFolders(commandLine, demoConfig);

    platform::Gfx* gfx = platform::Gfx::create();
    if (!gfx) {
        warningBox("Couldn't create Direct3D8 interface probably need to set drivers");
        return failedStart;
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
            releaseDirect3D();
            // Leaving the dialog is the user's choice; a dialog that never opened is not.
            return dialog.wasOpened() ? RunReport::exitStatus(fatalErrorCount() > fatalErrorsBefore) : failedStart;
        }
        if (!dialog.checkSelection()) {
            releaseDirect3D();
            return failedStart;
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

    const auto startUpBegan = std::chrono::steady_clock::now();
    FatalSignalLine::startingMode(demoConfig.getInt("mode"));
    programState.application = new Application();
    programState.application->createWindow(settings);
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
        std::chrono::duration<double>(std::chrono::steady_clock::now() - (modeUp ? runStart : startUpBegan)).count();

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

    const bool fatal = fatalErrorCount() > fatalErrorsBefore;
    ending.endRequested = platform::isEndRequested();
    ending.endedBy = programState.endedBy ? programState.endedBy : "";
    if (modeUp) {
        if (fatal)
            ending.fatalError = lastFatalError().getCString();
        platform::outputUserLine(RunReport::endLine(run, ending).c_str());
    } else if (!fatal) {
        // Stopped while loading: the fatal path has its line on stderr, a stop had none.
        run.mode = demoConfig.getInt("mode");
        ending.duringStartUp = true;
        platform::outputUserLine(RunReport::endLine(run, ending).c_str());
    }
    return RunReport::exitStatus(fatal);
}
