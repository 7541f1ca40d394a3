#pragma once

// Inside the window layer only: what a window handle points at.

#include "platform/win/MessageQueue.h"
#include "platform/win/WindowTypes.h"

#include <SDL.h>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class DialogModel;
class DialogView;

struct WindowHandle {
    enum class Kind { TopLevel, Dialog, Control };

    Kind kind = Kind::TopLevel;
    WNDPROC proc = nullptr;
    std::string className;
    std::string text;
    unsigned style = 0;
    unsigned exStyle = 0;
    HWND parent = nullptr;
    void* userData = nullptr;

    SDL_Window* sdl = nullptr;
    unsigned sdlId = 0;
    bool visible = false;
    bool minimized = false;
    bool needsPaint = true;
    bool paintQueued = false;
    bool destroying = false;
    bool maximized = false;
    int reportedWidth = -1;
    int reportedHeight = -1;
    int clientWidth = 0;
    int clientHeight = 0;
    FullScreenMode fullScreen = FullScreenMode::Windowed;
    // Where the window was before it went full screen.
    int savedX = 0, savedY = 0, savedWidth = 0, savedHeight = 0;

    // Dialogs: the model of their controls, the control handles and the view.
    std::shared_ptr<DialogModel> dialog;
    std::vector<HWND> controls;
    // Shared only so that its deleter is the one made where the view is (Dialog.cpp): the
    // files that destroy a handle need not know the view.
    std::shared_ptr<DialogView> view;

    // Controls: the id within the parent dialog; pressed between button down and up.
    int controlId = 0;
    int controlIndex = -1;
    bool pressed = false;
};

namespace windowing {
// Takes a handle made by the caller into the registry of live windows.
HWND adopt(std::unique_ptr<WindowHandle> handle);
// The live handle or null.
WindowHandle* lookup(HWND hwnd);
// Makes sure SDL video is up and the SDL event pump feeds the message queue.
bool initVideo();
// Whether the calling thread may make the window system's calls: the one its video started
// on, or, before it started, the process's main thread.
bool onTheVideoThread();
// The window that takes keys when SDL names none: the last one shown or activated.
HWND foregroundWindow();
void setForegroundWindow(HWND hwnd);
HWND focusWindow();
// Every live window, oldest first.
std::vector<HWND> liveWindows();
// Keeps a control's visibility in its dialog's model.
void controlShown(WindowHandle* control, bool visible);
// The pump of SDL events into the message queue (installed by initVideo).
void pumpEvents(bool wait, int timeoutMs);
} // namespace windowing

} // namespace platform
