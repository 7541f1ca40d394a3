#pragma once

// The bound of a wait on the display at a stop and at the run's end.

#include <chrono>

namespace platform {

// How long the program waits on the display (a call of the window system's library, the GL
// driver's present, the desktop's keeper's answer) at a stop or at the run's end before it
// goes on without it (StopSignals' watch, DesktopKeeper's check).
constexpr auto kDisplayAnswerLimit = std::chrono::seconds(2);

} // namespace platform
