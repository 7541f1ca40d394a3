#pragma once

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "effects/Effect13.h"
#include "scene/passes/ScreenPass.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"

#include <cstdint>

class Renderer;

// The progress bar shown while a mode loads: a background picture with the bar picture over
// it, the bar revealed by an alpha test whose reference falls as files are read. Every file
// read through the file layer redraws it (update is the file layer's open hook while a
// screen is up; a file written, such as a scene cache, is not counted), and each redraw
// presents a frame and pumps the window messages, so the window stays alive during loading;
// a quit taken there raises the program's quit flag.
//
// One screen at a time: a mode's init starts it (startLoadingScreen), its precache ends it
// (endLoadingScreen), which logs "FileCount:" and the number of redraws so that the
// configuration's fileCount can be tuned.
class LoadingScreen : public Object {
public:
    // A new screen replaces the one before (which is let go first). It draws nothing until
    // the first file is opened.
    static void start(Renderer* renderer);
    // The open hook: draws the screen, when there is one. May end the process: a stop taken
    // in its message pump (Escape, the window closed, a signal) ends a starting run there.
    static void update();
    // Logs "FileCount:" with the redraws and lets the screen go; nothing without one.
    static void end();
    // Lets a screen still up go without a word (the program is closing down).
    static void discard();
    // The screen up now, or null.
    static LoadingScreen* current();

    // The bar's share p of the expected files, 0..1; no expected count (0 or below) is a full bar.
    static float progress(int filesOpened, int expectedFiles);
    // The alpha reference for p: 254 - p x 254, truncated. The bar shows where its alpha
    // exceeds it.
    static std::uint32_t alphaReference(float p);

    explicit LoadingScreen(Renderer* renderer);
    ~LoadingScreen() override;

    // One progress frame (nothing while the device is lost), then the message pump, which may
    // end the process (see update).
    void draw();

    int getFilesOpened() const { return filesOpened; }
    int getExpectedFiles() const { return expectedFiles; }
    Effect13* getText() const { return text.get(); }

private:
    void setQuad(float z, const Color& color);
    void pumpMessages();

    Renderer* renderer;
    SmartPtr<Effect13> text;
    SmartPtr<Mesh> quad;
    SmartPtr<Texture> background;
    SmartPtr<Texture> bar;
    int filesOpened = 0;
    int expectedFiles = 0;
    std::uint32_t startTime = 0;
    ScreenPass screen;
    // A redraw that opens a file (or pumps a handler that does) must not draw again inside.
    bool drawing = false;
};

// For the modes: init starts the loading screen, precache ends it.
void startLoadingScreen(Renderer* renderer);
void endLoadingScreen();
