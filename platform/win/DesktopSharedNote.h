#pragma once

#include "platform/win/DesktopPlan.h"
#include "platform/win/KeeperIdentity.h"

#include <string>
#include <vector>

// The note that every run of the program on one X display shares: the user's set-up as the
// first keeper noted it, and the keepers that hold it now. A second run started while the first
// is in full screen would otherwise take the first's mode for the user's. It lives on the
// display (a property of its root window, DesktopNoteProperty) as the text made here; any
// client of the display may write that property, so the reading takes nothing it does not
// understand.
namespace platform {
namespace desktopplan {

struct SharedNote {
    std::vector<desktopkeeper::KeeperId> keepers;
    DisplaySetUp setUp;
};

std::string sharedNoteText(const SharedNote& note);
// False, note left as it was, where text is not a whole note as sharedNoteText writes it.
bool readSharedNote(const std::string& text, SharedNote& note);

// Whether a keeper still runs: desktopkeeper::stillRunning, or a test's stand-in.
using KeeperRuns = bool (*)(const desktopkeeper::KeeperId&);

// The keepers of note other than self that still run, in their order.
std::vector<desktopkeeper::KeeperId> otherKeepers(const SharedNote& note, const desktopkeeper::KeeperId& self,
                                                  KeeperRuns running);
// Self leaves note's keepers, and so does every keeper that no longer runs: one killed on its
// own never leaves by itself, and the note goes from the display with its last keeper.
void leaveKeepers(SharedNote& note, const desktopkeeper::KeeperId& self, KeeperRuns running);

} // namespace desktopplan
} // namespace platform
