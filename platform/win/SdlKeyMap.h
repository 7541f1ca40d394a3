#pragma once

// Inside the window layer only: SDL keys to virtual keys. Apart from VirtualKeys.h so the
// key codes reach the engine without SDL's headers.

#include "platform/win/VirtualKeys.h"

#include <SDL_keyboard.h>

namespace platform {

// The virtual key of an SDL key. The key code decides (it follows the keyboard layout, as
// virtual keys do); keys whose code is no Latin character fall back to their position.
// Left and right Shift, Ctrl and Alt share one code. 0 for keys without a virtual key.
unsigned virtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);

} // namespace platform
