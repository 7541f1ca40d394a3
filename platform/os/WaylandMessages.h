#pragma once

namespace platform {

// The Wayland client library, which SDL's video tries when no X display answers, writes its
// errors to stderr: "error: XDG_RUNTIME_DIR is invalid or not set in the environment." on a
// machine without a display, where the run then goes on offscreen as it should. Routed here,
// its lines go to the debug output (the log) instead; when video cannot start at all, the
// engine's own line says so. Called before SDL's video starts (startVideo). Once is enough,
// more is harmless. Where the library is missing nothing changes (SDL then has no Wayland
// either).
void routeWaylandMessagesToLog();

} // namespace platform
