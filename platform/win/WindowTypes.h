#pragma once

// The window calls' own types that a window's handle holds too (WindowHandle.h): a window's
// procedure and its place on the screen, in a window or in full screen.

#include "platform/win/MessageQueue.h"

namespace platform {

// Window procedure: every message of a window goes through one of these.
using WNDPROC = LRESULT (*)(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam);

// A window in a window, or in full screen: borderless over the desktop, or exclusive with a
// display mode of its own (setFullScreen).
enum class FullScreenMode { Windowed, Desktop, Exclusive };

} // namespace platform
