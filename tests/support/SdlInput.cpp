/*
 * Builds zeroed SDL events of each kind, fills only the fields a user's action would set, and
 * pushes them on SDL's queue; the compound helpers chain the single ones and report success only
 * when every push succeeded.
 */
#include "tests/support/SdlInput.h"

namespace sdlInput {

namespace {

// SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
// value on error.
bool push(SDL_Event event) { return SDL_PushEvent(&event) == 1; }

} // namespace

Uint32 windowId(platform::HWND window) { return SDL_GetWindowID(platform::sdlWindowOf(window)); }

bool key(Uint32 windowId, SDL_Keycode sym, SDL_Scancode scancode, bool down, Uint16 mod, Uint8 repeat)
{
    // Zero-initialised so every field not set here, such as the timestamp, is 0.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return push(e);
}

bool tap(Uint32 windowId, SDL_Keycode sym, SDL_Scancode scancode)
{
    const bool pressed = key(windowId, sym, scancode, true);
    // The release is pushed even when the press failed; the result is true only when both were
    // taken.
    return key(windowId, sym, scancode, false) && pressed;
}

bool motion(Uint32 windowId, int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    e.motion.x = x;
    e.motion.y = y;
    return push(e);
}

bool button(Uint32 windowId, Uint8 button, bool down, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Each button event counts as a single click, never a double.
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return push(e);
}

bool click(Uint32 windowId, int x, int y)
{
    const bool moved = motion(windowId, x, y);
    const bool pressed = button(windowId, SDL_BUTTON_LEFT, true, x, y);
    // All three events are pushed regardless of earlier failures.
    return button(windowId, SDL_BUTTON_LEFT, false, x, y) && moved && pressed;
}

bool windowEvent(Uint32 windowId, Uint8 event, Sint32 data1, Sint32 data2)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return push(e);
}

bool quit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    return push(e);
}

} // namespace sdlInput
