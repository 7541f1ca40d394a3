#pragma once

#include "platform/win/DesktopPlan.h"

#include <string>
#include <vector>

// The note that every run of the program on one X display shares: the user's set-up as the
// first keeper noted it, and the keepers that hold it now. A second run started while the first
// is in full screen would otherwise take the first's mode for the user's. It lives on the
// display (a property of its root window, DesktopModes) as the text made here; any client of
// the display may write that property, so the reading takes nothing it does not understand.
namespace platform {
namespace desktopplan {

// A keeper as the others tell whether it still runs: its machine, its process and when that
// process started (a process id given to another process since is not the keeper's).
struct KeeperId {
    std::string host;
    long pid = 0;
    unsigned long long started = 0;
    bool operator==(const KeeperId& other) const
    {
        return host == other.host && pid == other.pid && started == other.started;
    }
};

struct SharedNote {
    std::vector<KeeperId> keepers;
    DisplaySetUp setUp;
};

std::string sharedNoteText(const SharedNote& note);
// False, note left as it was, where text is not a whole note as sharedNoteText writes it.
bool readSharedNote(const std::string& text, SharedNote& note);

// The keepers of note other than self that still run (running tells), in their order.
std::vector<KeeperId> otherKeepers(const SharedNote& note, const KeeperId& self,
                                   bool (*running)(const KeeperId&));

} // namespace desktopplan
} // namespace platform
