#pragma once

#include "app/FrameWriter.h"
#include "app/WindowSettings.h"
#include "core/Image.h"
#include "core/Object.h"
#include "core/String.h"
#include "platform/win/Window.h"
#include "render/TextureFormat.h"

#include <cstdint>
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

    Application();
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
    // jpegPrefix and five digits of n.
    String getFrameFileName(int n) const;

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
    bool isRenderingOut() const { return renderOut; }
    // The render-out settings as checked at the start (a refused size turns render-out off).
    int getRenderOutWidth() const { return renderOutX; }
    int getRenderOutHeight() const { return renderOutY; }
    int getFrameRate() const { return frameRate; }
    // Drawn frames that may wait to be saved; a stop saves them before the program ends.
    int getRenderOutLagFrames() const { return renderOutLagFrames; }
    // The render-out's writer (null without render-out): its counters tell how far it is.
    const FrameWriter* getFrameWriter() const { return frameWriter.get(); }
    // Where render-out ends: the music's length in seconds; negative without music, when a
    // run goes on until it is ended.
    double getRenderOutEnd() const { return renderOutEnd; }

    // Render-out draws the next frame while the last one is read back and saved (on by
    // default). Off, each frame is read and saved before the next is drawn; the files are the
    // same either way. Takes effect at the next start.
    static void setRenderOutOverlap(bool on);
    // How many bytes of drawn frames may wait to be saved (0: the default budget). Takes
    // effect at the next start.
    static void setRenderOutLagBytes(std::uint64_t bytes);

    // Shown by the modes: frames per second, and faces drawn in the current frame.
    static float framesPerSecond;
    static int getFacesDrawn();

private:
    bool createRenderer();
    MainPart* createMainPart();
    void readRenderOutSettings();
    // Whether the render-out size fits a JPEG file, and every frame the run holds at once fits
    // the memory it may take; the writer is made here, before any file is opened. A size that
    // does not fit is a fatal error.
    bool prepareRenderOutFrame();
    void writeFrameFile();
    // Hands the frames read back to the writer until at most keep reads are pending.
    void passFramesOn(int keep);
    // Every frame drawn is read back and saved; a frame that could not be saved is reported.
    void finishFrameFiles();
    // Reports a frame that could not be saved as fatal (once); true when one could not.
    bool reportFrameFailure();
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
    bool renderOut = false;
    int jpegQuality = 0;
    String jpegPrefix;
    int frameRate = 0;
    int renderOutX = 0;
    int renderOutY = 0;
    std::unique_ptr<FrameWriter> frameWriter;
    // Read-backs left pending while the next frame is drawn, and the drawn frames that may
    // wait to be saved, as the render-out's budget allows.
    int renderOutPendingReads = 0;
    int renderOutLagFrames = 0;
    // The number of the oldest frame whose read-back is still pending.
    int firstPendingFrame = 1;
    double renderOutEnd = -1.0;
    bool renderOutEnded = false;

    // Render-out clock: frames counted from 0 and the time pinned for the current one.
    int renderOutCount = 0;
    float renderOutTime = 0.0f;
    // Frames-per-second measurement.
    int fpsFrames = 0;
    double fpsLastTime = 0.0;
    bool fpsStarted = false;
    // noRender, read from the configuration at the first render.
    bool noRenderRead = false;
    bool noRender = false;
};
