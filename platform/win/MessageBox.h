#pragma once

#include <functional>

namespace platform {

// Message box types and results with their usual numeric meaning.
enum : unsigned {
    MB_OK = 0x00000000u,
    MB_OKCANCEL = 0x00000001u,
    MB_ICONERROR = 0x00000010u,
    MB_ICONWARNING = 0x00000030u,
    MB_ICONINFORMATION = 0x00000040u,
};
enum : int { IDOK = 1, IDCANCEL = 2 };

// Shows a modal box: a window of the window layer with the text, its caption as title and
// "OK" (and "Cancel" with MB_OKCANCEL). Its loop serves the box alone and ends it when the
// user answers (Enter is OK, Escape and closing are Cancel), when a quit is pending, or when
// the system asks the program to end (SIGINT, SIGTERM, SIGHUP), so the program can end in order.
// Headless (see isHeadless), or once the program was asked to end, nothing is shown: the text
// goes to the debug output and IDOK is returned.
int messageBox(const char* text, const char* caption, unsigned type);
// The box itself, whatever the display (tests drive it on the offscreen driver).
int showMessageBoxWindow(const char* text, const char* caption, unsigned type);

// Tests replace the box to see what would have been shown; an empty hook restores it.
using MessageBoxHook = std::function<int(const char* text, const char* caption, unsigned type)>;
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

// The video runs on a driver that shows nothing (offscreen or dummy: named so, or no display
// there or none that opened); the video is started to know it.
bool isHeadless();

} // namespace platform
