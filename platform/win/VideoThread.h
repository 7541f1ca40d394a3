#pragma once

// The thread that started the window system's video: the only one that may make its library's
// calls. Any thread may ask.

namespace platform {
namespace videothread {

// Notes the calling thread as the video's (once the video is up).
void noteHere();
// Whether the video has been started, and on the calling thread.
bool isHere();
// Whether the video has been started at all.
bool known();

} // namespace videothread
} // namespace platform
