#pragma once

#include <cstdint>
#include <functional>

namespace platform {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HWND = struct WindowHandle*;

// Message numbers keep their usual values so code reads like the window procedure it ports.
enum : unsigned {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_SETCURSOR = 0x0020,
    WM_GETMINMAXINFO = 0x0024,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_ENTERSIZEMOVE = 0x0231,
    WM_EXITSIZEMOVE = 0x0232,
    WM_USER = 0x0400,
};

struct MSG {
    HWND hwnd = nullptr;
    unsigned message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

enum : unsigned { PM_NOREMOVE = 0, PM_REMOVE = 1 };

// The thread's message queue. A posted quit is delivered only after every other pending
// message, and waiting returns at once while anything (the quit included) is pending.
void postMessage(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam);
void postQuitMessage(int exitCode);
bool peekMessage(MSG& msg, unsigned removeFlag);
// Blocks until a message is pending; returns false after timeoutMs (negative: no limit).
bool waitMessage(int timeoutMs = -1);
// The same for a modal loop that serves some windows only: messages accept turns down keep
// their place for later, and a pending quit is not taken (the caller sees isQuitPending).
using MessageFilter = std::function<bool(const MSG& msg)>;
bool peekMessageIf(MSG& msg, const MessageFilter& accept);
bool waitMessageIf(const MessageFilter& accept, int timeoutMs);
bool isQuitPending();
// The system asked the program to end (a signal): set by the window layer, or by a stop
// signal counted (installStopSignals), kept until the queue is reset. Nothing may wait for a
// user after it.
void noteEndRequested();
bool isEndRequested();
// Drops the pending messages of one window (it is being destroyed).
void removeMessages(HWND hwnd);
// Drops every pending message, the quit flag and the end request with the stop signals
// counted (tests, and a new run in one process).
void resetMessageQueue();

// The window layer feeds its events in through this pump: called by peek (wait false) and
// wait (wait true, with the remaining time) before the queue is read.
using MessagePump = std::function<void(bool wait, int timeoutMs)>;
MessagePump setMessagePump(MessagePump pump);

} // namespace platform
