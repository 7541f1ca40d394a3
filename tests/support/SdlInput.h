#pragma once

#include "platform/win/Window.h"

#include <SDL.h>

// Synthetic input as a user's would arrive: each call puts SDL events on SDL's queue, where the
// window layer's next pump finds them, and says whether SDL took them all. Window id 0
// addresses no window (keys then go to the window that has the focus).
namespace sdlInput {

// The SDL id of one of the window layer's windows.
Uint32 windowId(platform::HWND window);

// A key going down or up (state, sym, scancode, modifiers, repeat count).
bool key(Uint32 windowId, SDL_Keycode sym, SDL_Scancode scancode, bool down, Uint16 mod = KMOD_NONE,
         Uint8 repeat = 0);
// A key going down and then up.
bool tap(Uint32 windowId, SDL_Keycode sym, SDL_Scancode scancode);
// The pointer moving to (x, y) in the window.
bool motion(Uint32 windowId, int x, int y);
// A mouse button going down or up at (x, y), one click.
bool button(Uint32 windowId, Uint8 button, bool down, int x, int y);
// The pointer moving to (x, y), then the left button going down and up there.
bool click(Uint32 windowId, int x, int y);
// A window event (SDL_WINDOWEVENT_...) with its two values.
bool windowEvent(Uint32 windowId, Uint8 event, Sint32 data1 = 0, Sint32 data2 = 0);
// The system asking the program to end, as SDL reports SIGINT and SIGTERM.
bool quit();

} // namespace sdlInput
