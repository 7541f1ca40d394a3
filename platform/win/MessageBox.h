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

// Shows a modal box (SDL). Headless (no display, or the offscreen/dummy video driver)
// nothing is shown: the text goes to the debug output and IDOK is returned.
int messageBox(const char* text, const char* caption, unsigned type);

// Tests replace the box to see what would have been shown; an empty hook restores it.
using MessageBoxHook = std::function<int(const char* text, const char* caption, unsigned type)>;
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

bool isHeadless();

} // namespace platform
