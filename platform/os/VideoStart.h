#pragma once

namespace platform {

// SDL's video started on a driver the program chooses, for every start of it (the GL
// context's, the window layer's); each true start is paired with SDL_QuitSubSystem as before.
// A driver named in SDL_VIDEODRIVER is taken as named. Else the desktops' drivers are tried
// (X, then Wayland); where neither opens, the video runs offscreen, and never on a driver that
// takes the console. Where DISPLAY or WAYLAND_DISPLAY named a display that did not open, one
// line says so (stderr and the log), once in the process; later starts go offscreen at once.
bool startVideo();

// Whether the video runs (or, named in SDL_VIDEODRIVER, would run) on a driver that shows
// nothing: offscreen or dummy. False while the video is not up unless so named.
bool videoShowsNothing();
// SDL_VIDEODRIVER names a driver that shows nothing: known without starting the video.
bool videoNamedToShowNothing();
// DISPLAY or WAYLAND_DISPLAY names a display (whether it opens, only a start tells).
bool displayNamed();

} // namespace platform
