#include "app/WinMain.h"

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/DemoClock.h"
#include "app/GfxSetupAdapter.h"
#include "app/ProgramState.h"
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
#include "platform/win/MessageQueue.h"
#include "render/Renderer.h"
#include "render/TextureFormat.h"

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

void runMainLoop(Application& application)
{
    while (application.isRunning()) {
        if (programState.quit)
            break;
        application.processMessages();
        application.idle();
        platform::sleepMs(2);
    }
}

} // namespace

int WinMain(void* instance, void*, const char* commandLine, int)
{
    programState.instance = instance;
    initCOM();
    initMath();
    resetTime();
    initFileIO();
    if (!programState.baseDirectoryOverride.isEmpty())
        baseDirectory = programState.baseDirectoryOverride;
    // A run starts from the file alone, even when one process runs the program twice.
    demoConfig.clear();
    loadDemoConfig();
    demoContainer.init(demoConfig.getString("containerFileName"), demoConfig.getBool("generateContainer"));
    applyCommandLineKeepingDataFolders(commandLine, demoConfig);

    platform::Gfx* gfx = platform::Gfx::create();
    if (!gfx) {
        warningBox("Couldn't create Direct3D8 interface probably need to set drivers");
        return 0;
    }
    Renderer::setGlobalDirect3D(gfx);

    // The setup dialog: presets from the configuration, then its own message loop.
    programState.quit = false;
    programState.sizeMove = false;
    GfxSetupAdapter adapter(gfx);
    std::vector<std::string> drivers;
    for (int i = 0; i < SoundSystem::getDriverCount(); ++i)
        drivers.push_back(SoundSystem::getDriverName(i));
    WindowSettings settings;
    {
        SetupDialog dialog(adapter, demoConfig, drivers);
        const bool started = dialog.run(true);
        programState.choices = dialog.choices();
        if (!started || programState.choices.cancelled) {
            releaseDirect3D();
            return 0;
        }
        if (!dialog.checkSelection()) {
            releaseDirect3D();
            return 0;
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

    programState.application = new Application();
    programState.application->createWindow(settings);
    runMainLoop(*programState.application);

    delete programState.application;
    programState.application = nullptr;
    releaseDirect3D();
    demoContainer.save();
    // The sound thread is stopped before the process (and SDL) goes.
    soundSystem.shutdown();
    return 0;
}
