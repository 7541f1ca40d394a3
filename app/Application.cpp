// Sections (each behind a ruled heading): life, modes and start-up state; Start-up (window,
// renderer, main part, render-out, the music, shadows, the wait for the first note); Loop and frame
// (messages, idle, frame, update, render); Input (activity, size, keys, mouse, the window
// procedure).

#include "app/Application.h"

#include "app/DemoClock.h"
#include "app/FatalSignalLine.h"
#include "app/LoadingScreen.h"
#include "render/MainPart.h"
#include "app/Midi.h"
#include "app/MidiPort.h"
#include "app/ProgramState.h"
#include "app/SoundSystem.h"
#include "core/Color.h"
#include "core/Debug.h"
#include "core/Frustum.h"
#include "core/IniFile.h"
#include "core/MathHelpers.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/ViewPort.h"
#include "platform/os/Clock.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "render/Renderer.h"
#include "render/WindowDesc.h"
#include "scene/passes/Shadow.h"

#include <cstdio>

using namespace platform;

float Application::framesPerSecond = 0.0f;

namespace {

constexpr int kModeCount = 9;
Application::MainPartFactory modeFactories[kModeCount] = {};

// The order in which the modes are tried; each test reads "mode" anew.
constexpr int kModeOrder[] = {2, 4, 5, 1, 6, 7, 8};

} // namespace

Application::Application(const RenderOut::Tuning& renderOutTuning) : renderOutTuning(renderOutTuning)
{
    midi = new Midi();
}

Application::~Application()
{
    // No frame drawn is lost: the last ones are read back while the renderer lives.
    finishRenderOut();
    // A mode whose loading stopped early leaves its screen up; it goes before the renderer.
    LoadingScreen::discard();
    delete mainPart;
    mainPart = nullptr;
    // The shadows' meshes hold device buffers: they go before the device does.
    setGlobalShadow(SmartPtr<ShadowCasterRecorder>());
    delete renderer;
    renderer = nullptr;
    delete midi;
    midi = nullptr;
    // The window goes last, and its destruction must not reach this object any more.
    if (programState.application == this)
        programState.application = nullptr;
    if (window && isWindow(window))
        destroyWindow(window);
    window = nullptr;
}

void Application::registerMode(int mode, MainPartFactory factory)
{
    if (mode >= 0 && mode < kModeCount)
        modeFactories[mode] = factory;
}

int Application::getFacesDrawn()
{
    return Renderer::facesDrawn;
}

bool Application::startUpFailed()
{
    // A signal asking the program to end counts too: start-up stops and the loop ends it.
    return isQuitPending() || programState.quit || isEndRequested();
}

// ---------------------------------------------------------------------------------------------
// Start-up

void Application::createWindow(const WindowSettings& settings)
{
    running = true;
    multiSampleType = settings.multiSampleType;
    fullScreen = settings.fullScreen;
    stencil = settings.stencil;
    softwareVertexProcessing = settings.softwareVertexProcessing;
    adapter = settings.adapter;
    refreshRate = settings.refreshRate;
    instance = settings.instance;
    backBufferFormat = settings.backBufferFormat;
    width = settings.width;
    height = settings.height;

    if (!registerClass("MyWindow", windowProc, CS_VREDRAW | CS_HREDRAW | CS_OWNDC)) {
        fatalError("Couldn't register WndClass");
        return;
    }
    RECT rect{0, 0, width, height};
    adjustWindowRect(rect, WS_OVERLAPPEDWINDOW, false);
    window = createWindowEx(WS_EX_TOPMOST, "MyWindow", settings.title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, rect.right - rect.left, rect.bottom - rect.top, nullptr, instance);
    if (!window) {
        // The size is the commonest cause, and the user's to change.
        fatalError(String("Couldn't create main window of ") + width + " x " + height + " (screenWidth, screenHeight): " +
                   platform::windowRefusal().c_str());
        return;
    }
    if (!createRenderer())
        return;
    showWindow(window, SW_SHOW);
    renderer->setViewPort(ViewPort(0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f));
    onSize();
    updateWindow(window);
    init(settings);
}

bool Application::createRenderer()
{
    renderer = new Renderer();
    // The Renderer reports its own failures as fatal errors.
    if (!renderer->init(window, width, height, fullScreen, stencil, softwareVertexProcessing, backBufferFormat, adapter,
                        refreshRate, multiSampleType) ||
        !renderer->hasDevice()) {
        if (!startUpFailed())
            fatalError("Couldn't create Direct3D-Device");
        return false;
    }
    return true;
}

MainPart* Application::createMainPart()
{
    for (int mode : kModeOrder) {
        if (demoConfig.getInt("mode") == mode && modeFactories[mode])
            return modeFactories[mode](renderer);
    }
    return nullptr;
}

void Application::startRenderOut()
{
    if (!demoConfig.getBool("renderOut"))
        return;
    renderOut.reset(new RenderOut(renderOutTuning));
    if (!renderOut->start(demoConfig, *renderer))
        renderOut.reset();
}

void Application::init(const WindowSettings& settings)
{
    soundSystem.init(window);
    if (startUpFailed())
        return;

    mainPart = createMainPart();
    if (!mainPart) {
        // Where the number stands, and the numbers there are.
        String built;
        for (int mode = 0; mode < kModeCount; ++mode)
            if (modeFactories[mode])
                built += String(built.isEmpty() ? "" : ", ") + mode;
        fatalError(String("Application::init - mode not built:") + demoConfig.getInt("mode") + " (" +
                   demoConfig.place("mode") + "; the modes: " + built + ")");
        return;
    }
    startRenderOut();
    if (startUpFailed())
        return;

    mainPart->init();
    if (startUpFailed())
        return;
    mainPart->setGlow(settings.glow);
    mainPart->precache();
    if (startUpFailed())
        return;

    createShadows();

    renderer->setFrustum(Frustum(-0.15f, -0.15f, 0.15f, 0.15f, 0.25f, 5500.0f, false));
    ::Matrix camera;
    camera.setTranslation(0.0f, 0.0f, -5.0f);
    renderer->setViewTransform(camera);
    renderer->setObjectTransform(::Matrix(), 0);

    midi->setDemoFileName(demoConfig.getString("demoFileName"));
    if (programState.choices.createMidi)
        midi->init();
    else
        midi->loadDemo();
    if (startUpFailed())
        return;

    soundSystem.setMP3Source(demoConfig.getString("musicFileName"));
    if (startUpFailed() || !takeMusic())
        return;

    waitForSyncSignal();
    if (startUpFailed())
        return;
    startTime = getTime();
    soundSystem.play();
}

bool Application::takeMusic()
{
    // Every line about the music's content names the music by its path.
    const String music = "music: ";
    if (!renderOut) {
        const MusicCheck& check = soundSystem.getMusicCheck();
        if (!soundSystem.isLoaded())
            return true;
        if (!check.cause.isEmpty()) {
            userFileWarning(music + check.file + " " + check.cause + "; the music plays as silence");
            return true;
        }
        if (!check.lostStart.isEmpty())
            userFileWarning(music + check.file + " " + check.lostStart +
                            "; silence in their place keeps the music in time with the picture");
        if (!check.damage.isEmpty())
            userFileWarning(music + check.file + " " + check.damage + "; silence from there");
        return true;
    }
    // Read whatever the sound driver: without a music file the run lasts until it is ended.
    const MusicCheck check = soundSystem.isLoaded() ? soundSystem.getMusicCheck()
                                                    : SoundSystem::checkMusicFile(demoConfig.getString("musicFileName"));
    if (!check.found)
        return true;
    if (!check.cause.isEmpty()) {
        fatalError(music + check.file + " " + check.cause +
                   ": a render-out lasts as long as its music; no frames written");
        return false;
    }
    // Frames made to it would be out of step with the file wherever it plays as the decoder
    // reads it, from its first audio on: refused, as any damage is.
    if (!check.lostStart.isEmpty()) {
        fatalError(music + check.file + " " + check.lostStart + ": a render-out needs the whole music; no frames written");
        return false;
    }
    // The run ends with the frame at the music's end, or where it can no longer be decoded.
    String shortfall;
    if (!check.damage.isEmpty()) {
        char stated[64] = "";
        if (check.statedSeconds > check.seconds)
            std::snprintf(stated, sizeof stated, ", short of the music's %.2f s", check.statedSeconds);
        shortfall = music + check.file + " " + check.damage + ": the render-out ends there" + stated;
    }
    renderOut->setEnd(check.seconds, shortfall);
    return true;
}

void Application::createShadows()
{
    if (!demoConfig.getBool("stencilShadows")) {
        setGlobalShadow(SmartPtr<ShadowCasterRecorder>());
        return;
    }
    // Without a stencil buffer every pixel would pass the darkening's stencil test.
    if (!renderer->getWindowDesc().stencil) {
        debugLine("Application::init", "stencilShadows needs the stencil buffer (isStencil) - shadows off");
        setGlobalShadow(SmartPtr<ShadowCasterRecorder>());
        return;
    }
    setGlobalShadow(SmartPtr<ShadowCasterRecorder>(new Shadow(renderer)));
}

void Application::waitForSyncSignal()
{
    if (!programState.choices.createMidi || !demoConfig.getBool("waitForSyncSignal"))
        return;
    MidiPort* port = midi->getPort(0);
    if (!port)
        return;
    do {
        port->update(false, true);
        sleepMs(1);
        // The window system is heard meanwhile (its messages wait for the loop), so a signal
        // ends the wait for a performer who never plays.
        MSG pending;
        peekMessage(pending, PM_NOREMOVE);
    } while (midi->getCurrentNote() == MidiPort::kNoNote && !startUpFailed());
    if (midi->getCurrentNote() == MidiPort::kNoNote)
        return;
    startTime = getTime();
    // The batch that held the first note once more, now recorded, so it starts the performance.
    port->update(true, false);
}

// ---------------------------------------------------------------------------------------------
// Loop and frame

void Application::processMessages()
{
    if (!active)
        waitMessage();
    MSG msg;
    while (peekMessage(msg, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            running = false;
            return;
        }
        translateMessage(msg);
        dispatchMessage(msg);
    }
}

void Application::idle()
{
    // A quit taken in this pass ends it: the window may already be gone.
    if (!running || !mainPart)
        return;
    if (MidiPort* port = midi->getPort(0)) {
        port->update(true, true);
        for (int i = 0; i < MidiPort::kFaderCount; ++i)
            mainPart->setFader(i, midi->getFader(0, i));
        mainPart->setCurrentNote(midi->getCurrentNote());
        for (int i = 0; i < MidiPort::kNoteSlotCount; ++i)
            mainPart->setNote(i, midi->getNoteState(i));
    }
    if (active)
        doFrame();
}

void Application::doFrame()
{
    if (!mainPart || !renderer)
        return;
    ++frameNumber;
    FatalSignalLine::frameBegun(frameNumber);
    update();
    render();
    if (!renderOut)
        return;
    Renderer* drawn = mainPart->getRenderer();
    // The frame at the music's end is written: the run ends as a quit ends it.
    if (drawn && renderOut->frameDrawn(*drawn))
        postQuitMessage(0);
}

void Application::finishRenderOut()
{
    if (renderOut)
        renderOut->finish(mainPart ? mainPart->getRenderer() : nullptr);
}

void Application::update()
{
    const double dt = renderOut ? renderOut->step() : getFrameDelta();
    mainPart->update(dt);
}

void Application::render()
{
    Renderer::facesDrawn = 0;
    if (renderer->respondToLostDevice())
        return;

    const double now = peekTime();
    FatalSignalLine::frameTime(now - startTime);
    if (!fpsStarted) {
        fpsStarted = true;
        fpsLastTime = now;
    }
    if (now - fpsLastTime > 1.0) {
        framesPerSecond = float(fpsFrames / (now - fpsLastTime));
        fpsFrames = 0;
        fpsLastTime = now;
    }
    ++fpsFrames;

    renderer->beginScene();
    if (!noRenderRead) {
        noRenderRead = true;
        noRender = demoConfig.getBool("noRender");
    }
    if (!noRender) {
        mainPart->render(nullptr, 1);
    } else {
        const float red = randomUnit() * 0.6f;
        const float blue = randomUnit() * 0.6f;
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(red, 0.0f, blue, 1.0f), 0, 1.0f);
    }
    if (Shadow* shadow = Shadow::getGlobal())
        shadow->render();
    renderer->endScene();
    renderer->present();
}

// ---------------------------------------------------------------------------------------------
// Input

void Application::setActive(bool on)
{
    active = on;
    setTimePaused(!on);
}

void Application::pause(bool paused)
{
    setActive(!paused);
}

bool Application::isFullScreen() const
{
    return renderer && renderer->isFullScreen();
}

void Application::onSize()
{
    RECT client;
    if (!getClientRect(window, client))
        return;
    clientWidth = client.right - client.left;
    clientHeight = client.bottom - client.top;
    if (renderer && renderer->hasDevice() && !renderer->isFullScreen())
        renderer->resize(clientWidth, clientHeight);
}

void Application::onKeyDown(unsigned virtualKey)
{
    if (mainPart)
        mainPart->onKey(int(virtualKey), false);
    if (virtualKey == VK_ESCAPE) {
        if (!programState.endedBy)
            programState.endedBy = "Escape";
        postQuitMessage(0);
    } else if (virtualKey == 'A') {
        if (mainPart)
            mainPart->screenShot();
    } else if (virtualKey == VK_F11) {
        if (!renderer)
            return;
        setActive(false);
        renderer->setFullScreen(!renderer->isFullScreen(), 640, 480, false);
        setActive(true);
    }
}

void Application::onKeyUp(unsigned virtualKey)
{
    if (mainPart)
        mainPart->onKey(int(virtualKey), true);
}

void Application::onMouseMove(unsigned x, unsigned y)
{
    if (!mainPart)
        return;
    // A client area of no size (minimised) has no fractions.
    const float fx = clientWidth > 0 ? float(x) / float(clientWidth) : 0.0f;
    const float fy = clientHeight > 0 ? float(y) / float(clientHeight) : 0.0f;
    mainPart->onMouseMove(fx, fy);
}

void Application::onLeftButton(bool released)
{
    if (mainPart)
        mainPart->onLeftButton(released);
}

void Application::onMiddleButton(bool released)
{
    if (mainPart)
        mainPart->onMiddleButton(released);
}

void Application::onRightButton(bool released)
{
    if (mainPart)
        mainPart->onRightButton(released);
}

LRESULT Application::windowProc(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam)
{
    Application* app = programState.application;
    if (!app || (app->window && hwnd != app->window))
        return defWindowProc(hwnd, message, wParam, lParam);

    switch (message) {
    case WM_DESTROY:
    case WM_CLOSE:
        // Closing ends the program as WM_DESTROY does, but the window stays until shutdown has
        // let the device go: the device's GL context presents into it.
        if (!programState.endedBy)
            programState.endedBy = "closing the window";
        app->setActive(false);
        postQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            app->onSize();
        return 0;
    case WM_ACTIVATE:
        app->setActive(true);
        return 0;
    case WM_PAINT:
        validateRect(hwnd);
        return 0;
    case WM_ERASEBKGND:
        if (!programState.sizeMove)
            return 1;
        break;
    case WM_SETCURSOR:
        if (app->isFullScreen()) {
            setCursor(nullptr);
            return 1;
        }
        break;
    case WM_KEYDOWN:
        app->onKeyDown(unsigned(wParam));
        break;
    case WM_KEYUP:
        app->onKeyUp(unsigned(wParam));
        break;
    case WM_SYSCOMMAND:
        if (app->isFullScreen() && (wParam == SC_SIZE || wParam == SC_MOVE || wParam == SC_MAXIMIZE ||
                                    wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER))
            return 0;
        break;
    case WM_MOUSEMOVE:
        app->onMouseMove(loWord(std::uintptr_t(lParam)), hiWord(std::uintptr_t(lParam)));
        break;
    case WM_LBUTTONDOWN:
        app->onLeftButton(false);
        break;
    case WM_LBUTTONUP:
        app->onLeftButton(true);
        break;
    case WM_MBUTTONDOWN:
        app->onMiddleButton(false);
        break;
    case WM_MBUTTONUP:
        app->onMiddleButton(true);
        break;
    case WM_RBUTTONDOWN:
        app->onRightButton(false);
        break;
    case WM_RBUTTONUP:
        app->onRightButton(true);
        break;
    case WM_ENTERSIZEMOVE:
        app->pause(true);
        programState.sizeMove = true;
        return 0;
    case WM_EXITSIZEMOVE:
        app->pause(false);
        programState.sizeMove = false;
        return 0;
    default:
        break;
    }
    return defWindowProc(hwnd, message, wParam, lParam);
}
