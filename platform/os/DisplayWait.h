#pragma once

namespace platform {

// A call of the window system's library or the GL driver that waits on the display's answer
// (a frame's present, the events, a window made or destroyed, a display mode switched), for
// its scope: the stop watch bounds such a wait at a stop and at the run's end (StopSignals).
class DisplayWait {
public:
    DisplayWait();
    ~DisplayWait();
    DisplayWait(const DisplayWait&) = delete;
    DisplayWait& operator=(const DisplayWait&) = delete;
};

} // namespace platform
