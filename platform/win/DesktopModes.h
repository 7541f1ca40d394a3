#pragma once

#include "platform/win/DesktopPlan.h"
#include "platform/win/KeeperIdentity.h"

#include <string>
#include <vector>

namespace platform {

// The X display's screen set-up (its size and each output's mode, place and turn), read and
// set back over an X connection of the caller's own. The desktop's keeper (DesktopKeeper), a
// process of its own, is the one user: X errors are taken by a handler set once for the whole
// process, which only a process that makes no other X calls may do.
namespace desktopmodes {

// Reads the set-up of the X display named. False, with why, where there is no such display or
// its RandR is older than 1.2.
bool note(const std::string& displayName, desktopplan::DisplaySetUp& noted, std::string& why);

// The note of a keeper on a display that other runs of the program may share: in one grab of
// the server (DesktopNoteProperty), the user's set-up as the display's shared note holds it
// where a keeper that still runs (desktopkeeper::stillRunning) holds that note (its program may
// be in full screen at a mode of its own), else the display's set-up as it is now, which
// becomes the shared note; keeper joins its keepers.
bool noteShared(const std::string& displayName, const desktopkeeper::KeeperId& keeper,
                desktopplan::DisplaySetUp& noted, std::string& why);

struct Restored {
    enum Outcome {
        Unreachable, // no connection to the display could be made
        AlreadyBack, // the display holds the noted set-up
        SetBack,     // what differed was set back
        Failed,      // the display refused it
        LeftToAnother, // another run's keeper still holds the shared note: its end sets back
    };
    Outcome outcome = Unreachable;
    int width = 0; // the noted screen's size
    int height = 0;
    std::string cause; // for Unreachable and Failed
    // An output given another mode where its noted one was refused, each in words ("DUMMY0,
    // given its preferred 1024 x 768 as its own mode was refused (BadRRMode ...)"), and the
    // screen's size after them (0: as noted).
    std::vector<std::string> standIns;
    int screenWidth = 0;
    int screenHeight = 0;
    // The outputs the user changed since the note, left as they are ("DUMMY1").
    std::vector<std::string> leftAsSet;
    // The CRTCs as set in place of refused noted ones, for the note (desktopplan::keepStandIn).
    std::vector<desktopplan::CrtcSetUp> given;
};

// Compares the display's set-up with the note and sets back what the program changed
// (desktopplan::planSetBack), all inside one grab of the server, so that nothing changes
// between the reading and the setting. An output whose noted mode is refused gets another
// (desktopplan::fallbackModes), never left off.
Restored restore(const std::string& displayName, const desktopplan::Note& note);

// The same for a keeper of the shared note (noteShared), in the same grab: where another
// keeper that still runs holds the note, nothing is set back (LeftToAnother): the last run's
// keeper sets the display back, whichever run ends last. The keeper leaves the note's keepers
// where the display is back or left to another, and at its last turn whatever the outcome,
// and keepers that no longer run leave with it; the note goes with its last keeper.
enum class Turn { Check, Last };
Restored restore(const std::string& displayName, const desktopplan::Note& note, const desktopkeeper::KeeperId& keeper,
                 Turn turn);

// What came back, for the line that says so: "the display at its 1024 x 768 again", "the
// display's 1024 x 768 set back", ..., "the display's 1024 x 768 not set back (cause)".
std::string words(const Restored& restored);

// Called, in place of Xlib's default exit, when a connection to the display breaks (the server
// went away); it must not return.
void onDisplayLost(void (*lost)());

} // namespace desktopmodes
} // namespace platform
