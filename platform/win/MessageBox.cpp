#include "platform/win/MessageBox.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/Utf8Cut.h"
#include "platform/os/VideoStart.h"
#include "platform/win/Dialog.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/WindowHandle.h"

#include <SDL.h>
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

std::mutex hookMutex;
MessageBoxHook& currentHook()
{
    static MessageBoxHook hook;
    return hook;
}

void logBox(const char* text, const char* caption)
{
    std::string line = std::string("MessageBox [") + caption + "] " + text;
    outputDebugString(line.c_str());
    outputDebugString("\n");
}

// The box's text, broken into lines a box can show: at a blank or a separator before the
// width where there is one.
std::vector<std::string> boxLines(const std::string& text)
{
    constexpr std::size_t kWidth = 72;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (line.size() > kWidth) {
            std::size_t cut = line.find_last_of(" /\\", kWidth - 1);
            // Without a blank or separator the line breaks between letters.
            cut = cut == std::string::npos || cut == 0 ? utf8CutBefore(line.data(), line.size(), kWidth) : cut + 1;
            lines.push_back(line.substr(0, cut));
            line.erase(0, cut);
        }
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// Pixels of the text font the view draws with (Dear ImGui's own: 7 x 13).
constexpr int kCharWidth = 7;
constexpr int kLineHeight = 13;
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

int toUnitsX(int pixels) { return (pixels * 4 + 5) / 6; }
int toUnitsY(int pixels) { return (pixels * 8 + 12) / 13; }

DialogTemplate boxTemplate(const std::string& text, unsigned type)
{
    const std::vector<std::string> lines = boxLines(text);
    std::size_t longest = 0;
    for (const std::string& line : lines)
        longest = std::max(longest, line.size());
    const bool withCancel = (type & 0x0Fu) == MB_OKCANCEL;
    const int buttons = withCancel ? 2 : 1;
    const int textWidth = static_cast<int>(longest) * kCharWidth;
    const int width = std::max(textWidth, buttons * (kButtonWidth + kMargin)) + 2 * kMargin;
    const int textHeight = static_cast<int>(lines.size()) * kLineHeight;
    const int height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;

    std::string shown;
    for (const std::string& line : lines)
        shown += (shown.empty() ? "" : "\n") + line;
    DialogTemplate t;
    t.width = toUnitsX(width);
    t.height = toUnitsY(height);
    t.framedOnTop = true;
    t.controls.push_back({-1, ControlKind::Static, shown, toUnitsX(kMargin), toUnitsY(kMargin), toUnitsX(textWidth),
                          toUnitsY(textHeight), true});
    int x = width - kMargin - kButtonWidth;
    const int y = height - kMargin - kButtonHeight;
    if (withCancel) {
        t.controls.push_back({IDCANCEL, ControlKind::PushButton, "Cancel", toUnitsX(x), toUnitsY(y),
                              toUnitsX(kButtonWidth), toUnitsY(kButtonHeight), true});
        x -= kButtonWidth + kMargin;
    }
    t.controls.push_back(
        {IDOK, ControlKind::PushButton, "OK", toUnitsX(x), toUnitsY(y), toUnitsX(kButtonWidth), toUnitsY(kButtonHeight), true});
    return t;
}

struct BoxState {
    bool withCancel = false;
    int result = IDOK;
};

void endBox(HWND box, int result)
{
    if (BoxState* state = static_cast<BoxState*>(getWindowUserData(box)))
        state->result = state->withCancel ? result : IDOK;
    destroyWindow(box);
}

LRESULT boxProc(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Closing the box (and Escape) is its cancel button; a box without one answers OK.
        if (loWord(wParam) == IDOK || loWord(wParam) == IDCANCEL) {
            endBox(hwnd, static_cast<int>(loWord(wParam)));
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            endBox(hwnd, IDOK);
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            endBox(hwnd, IDCANCEL);
            return 0;
        }
        break;
    default:
        break;
    }
    return defWindowProc(hwnd, message, wParam, lParam);
}

// The box as a window of our own: a modal loop that serves the box alone (other windows'
// messages wait for the program's own loop) and ends when the user answers, when a quit is
// posted or when the system asks the program to end (a signal), so the program can then
// end in order. -1 when the box cannot be opened.
int runOwnBox(const char* text, const char* caption, unsigned type)
{
    HWND box = createDialog(boxTemplate(text, type), boxProc, nullptr, true);
    if (!box)
        return -1;
    BoxState state;
    state.withCancel = (type & 0x0Fu) == MB_OKCANCEL;
    setWindowUserData(box, &state);
    setWindowText(box, caption);
    showWindow(box, SW_SHOW);
    setFocus(box);
    windowing::setForegroundWindow(box);
    const auto ofTheBox = [box](const MSG& msg) {
        if (msg.hwnd == box)
            return true;
        WindowHandle* w = windowing::lookup(msg.hwnd);
        return w && w->parent == box;
    };
    while (isWindow(box)) {
        if (isQuitPending() || isEndRequested()) {
            destroyWindow(box);
            break;
        }
        waitMessageIf(ofTheBox, 50);
        MSG msg;
        while (isWindow(box) && peekMessageIf(msg, ofTheBox)) {
            translateMessage(msg);
            dispatchMessage(msg);
        }
    }
    return state.result;
}

} // namespace

bool isHeadless()
{
    if (videoNamedToShowNothing())
        return true;
    // Else the driver SDL runs says (where the display named did not open, it draws
    // offscreen): the video starts for it here, as a box's window would start it, where the
    // window system's calls belong. On another thread nothing is started: the video up says,
    // else the environment.
    if (!windowing::onTheVideoThread())
        return SDL_WasInit(SDL_INIT_VIDEO) ? videoShowsNothing() : !displayNamed();
    return !windowing::initVideo() || videoShowsNothing();
}

int messageBox(const char* text, const char* caption, unsigned type)
{
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = currentHook();
    }
    text = text ? text : "";
    caption = caption ? caption : "";
    if (hook)
        return hook(text, caption, type);

    // Headless, or once the program is asked to end, nobody is there to answer a box; and a
    // box after a posted quit would close at once. Off the window system's thread no box
    // either: its calls belong to that thread (a frame saved on a thread of its own reports a
    // failure again through the main thread).
    if (!windowing::onTheVideoThread() || isHeadless() || isEndRequested() || isQuitPending()) {
        logBox(text, caption);
        return IDOK;
    }
    return showMessageBoxWindow(text, caption, type);
}

int showMessageBoxWindow(const char* text, const char* caption, unsigned type)
{
    const int result = runOwnBox(text, caption, type);
    if (result >= 0)
        return result;
    // No window of our own (no GL here): the system's box, else the log.
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & 0xF0u) == MB_ICONERROR)
        flags = SDL_MESSAGEBOX_ERROR;
    else if ((type & 0xF0u) == MB_ICONWARNING)
        flags = SDL_MESSAGEBOX_WARNING;
    if (SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) != 0)
        logBox(text, caption);
    return IDOK;
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    MessageBoxHook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

} // namespace platform
