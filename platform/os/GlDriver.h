#pragma once

namespace platform {

// Keeps the GL libraries that are loaded now (driver, dispatch, EGL/GLX) mapped for the rest of
// the process. Otherwise they are unloaded with the last context or with video at exit, and what
// they keep in their globals becomes unreachable, which leak checks then report as ours.
// Call it once a GL context or GL window exists; calling again is harmless.
void keepGlDriverLoaded();

} // namespace platform
