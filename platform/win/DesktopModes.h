#pragma once

#include <string>

namespace platform {

// The X display's screen set-up (its size and each output's mode, place and turn) as the
// desktop had it before the program's first switch to full screen. Kept so that it can be set
// again over an X connection of the program's own: the window system library's connection
// belongs to the main thread, and a stop may have to give the display back from another
// thread while the main thread is stuck in the driver.
namespace desktopmodes {

// Reads and keeps the set-up of the X display named (null: $DISPLAY). Only the first call that
// succeeds reads; later ones keep it. False where there is no X display or its RandR is older
// than 1.2 (nothing is kept then, and restore finds nothing noted).
bool note(const char* displayName);
bool noted();
// Forgets what was noted (a test, or a later run in the same process).
void forget();

struct Restored {
    enum Outcome {
        NothingNoted, // no switch to full screen was noted, or not on an X display
        Unreachable,  // no connection to the display could be made
        AlreadyBack,  // the display holds the noted set-up
        SetBack,      // what differed was set back
        Failed,       // the display refused it
    };
    Outcome outcome = NothingNoted;
    int width = 0; // the noted screen's size
    int height = 0;
    std::string cause; // for Unreachable and Failed
};

// Compares the display's set-up with the noted one and sets back what differs, in one grab of
// the server. Opens and closes a connection of its own, so any thread may call it; the calling
// thread waits for the display's answers.
Restored restore();

} // namespace desktopmodes
} // namespace platform
