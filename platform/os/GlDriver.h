#pragma once

namespace platform {

// Keeps the GL libraries that are loaded now (driver, dispatch, EGL/GLX) mapped for the rest of
// the process. Otherwise they are unloaded with the last context or with video at exit, and what
// they keep in their globals becomes unreachable, which leak checks then report as ours.
// Call it once a GL context or GL window exists; calling again is harmless.
void keepGlDriverLoaded();

// Keeps the memory the process frees in its heap, up to a bound, instead of handing it back to
// the system at once. The software driver builds each frame's commands in blocks it frees at the
// frame's end: with a state change between many small draws that is tens of megabytes a frame,
// which the system would otherwise take back and fault in page by page on the next frame.
// Calling it again is harmless.
void keepFreedHeap();

} // namespace platform
