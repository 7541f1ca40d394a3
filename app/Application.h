#pragma once

#include "app/RenderOut.h"
#include "app/WindowSettings.h"
#include "core/Object.h"
#include "platform/win/Window.h"
#include "render/TextureFormat.h"

#include <memory>

class MainPart;
class Midi;
class Renderer;

// Owns the main window, the Renderer, the running main part and the MIDI input. Opens the
// window and device, creates the main part chosen by the configuration's "mode", brings up
// sound, MIDI and music, and runs one frame at a time: time step, update, render, present,
// and with render-out a JPEG file per frame. Its window procedure turns window messages into
// calls on the main part.
class Application : public Object {
public:
    // A constructor of one mode, given the renderer; the mode makes itself the current main part.
    using MainPartFactory = MainPart* (*)(Renderer* renderer);

    // renderOutTuning: how a render-out the configuration asks for runs (tests and benchmarks
    // vary it; the program takes the defaults).
    explicit Application(const RenderOut::Tuning& renderOutTuning = RenderOut::Tuning());
    // Deletes the main part, then the stencil shadows, the Renderer, then the MIDI object.
    ~Application() override;

    // Opens window and device, then init. A fatal error on the way skips every later step
    // that needs what failed; the quit it posted ends the main loop at its first pass.
    void createWindow(const WindowSettings& settings);
    void init(const WindowSettings& settings);
    bool isRunning() const { return running; }
    // One message pass (waits for a message first while not active).
    void processMessages();
    // MIDI polling into the main part, then one frame while active.
    void idle();
    void doFrame();
    void update();
    void render();

    void setActive(bool active);
    void pause(bool paused);
    bool isActive() const { return active; }

    void onSize();
    void onKeyDown(unsigned virtualKey);
    void onKeyUp(unsigned virtualKey);
    void onMouseMove(unsigned x, unsigned y);
    void onLeftButton(bool released);
    void onMiddleButton(bool released);
    void onRightButton(bool released);
    bool isFullScreen() const;

    static platform::LRESULT windowProc(platform::HWND hwnd, unsigned message, platform::WPARAM wParam,
                                        platform::LPARAM lParam);

    // Modes: 1 the production, 2 the viewer, 4 the game, 5 the test bench, 6 the
    // presentation, 7 the tunnel viewer, 8 the remix. A mode whose factory is not registered has no main part,
    // which ends start-up with a fatal error. Null unregisters.
    static void registerMode(int mode, MainPartFactory factory);

    platform::HWND getWindow() const { return window; }
    Renderer* getRenderer() const { return renderer; }
    MainPart* getMainPart() const { return mainPart; }
    Midi* getMidi() const { return midi; }
    int getFrameNumber() const { return frameNumber; }
    double getStartTime() const { return startTime; }
    int getClientWidth() const { return clientWidth; }
    int getClientHeight() const { return clientHeight; }
    // The render-out, when the configuration asked for one and its start made it (null
    // otherwise): its settings, files and counters.
    bool isRenderingOut() const { return renderOut != nullptr; }
    const RenderOut* getRenderOut() const { return renderOut.get(); }
    // Every frame drawn is read back and saved, and a frame that could not be saved is
    // reported (the destructor does it too, while the renderer lives).
    void finishRenderOut();

    // Shown by the modes: frames per second, and faces drawn in the current frame.
    static float framesPerSecond;
    static int getFacesDrawn();

private:
    bool createRenderer();
    MainPart* createMainPart();
    // Render-out when the configuration asks for it; one that cannot be made is a fatal error.
    void startRenderOut();
    // What the music file holds, said where it matters, each in one line naming the music:
    // music that cannot be played, or whose start is lost, is a warning in a live run (it
    // plays as silence, or with silence in place of the start) and a fatal error in a
    // render-out, which lasts as long as its music; music damaged partway ends the render-out
    // there. False when start-up stops.
    bool takeMusic();
    void waitForSyncSignal();
    // The program's stencil shadows when stencilShadows is set and the back buffer has a
    // stencil; else the global shadow pointer is emptied.
    void createShadows();
    // A fatal error was reported (the quit is posted or already taken): start-up stops.
    static bool startUpFailed();

    int multiSampleType = 0;
    bool fullScreen = false;
    bool stencil = false;
    bool softwareVertexProcessing = false;
    int adapter = 0;
    bool active = false;
    int refreshRate = 0;
    void* instance = nullptr;
    platform::HWND window = nullptr;
    bool running = false;
    Renderer* renderer = nullptr;
    int frameNumber = 0;
    double startTime = 0.0;
    TextureFormat backBufferFormat;
    int width = 0;
    int height = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    MainPart* mainPart = nullptr;
    Midi* midi = nullptr;
    RenderOut::Tuning renderOutTuning;
    std::unique_ptr<RenderOut> renderOut;
    // Frames-per-second measurement.
    int fpsFrames = 0;
    double fpsLastTime = 0.0;
    bool fpsStarted = false;
    // noRender, read from the configuration at the first render.
    bool noRenderRead = false;
    bool noRender = false;
};
