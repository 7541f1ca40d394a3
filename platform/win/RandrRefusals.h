#pragma once

namespace platform {

// The window system library's own display-mode requests can be refused: leaving full screen, it
// sets the desktop's mode as it found it at its start, which the user may have removed since.
// By Xlib's default an X error ends the process, and the library's own handler makes further
// requests inside the handler, which ends it mid-exit or leaves it hanging with the server
// grabbed (every program on the display frozen). From install on, a refused request of the
// display's RandR extension is passed over; it fails as a request, and the desktop's keeper
// sets the display back afterwards. Any other error goes to the handler there was before.
// Install once, on the thread that started the window system, after it has started on X.
namespace randrrefusals {

void install(const char* displayName);

} // namespace randrrefusals
} // namespace platform
