#pragma once

#include <string>

namespace platform {
namespace desktopkeeper {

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

// This process as a keeper, and the process pid of this machine as one (its start 0 where no
// such process runs).
KeeperId thisKeeper();
KeeperId keeperOfProcess(long pid);

// Whether keeper still runs: a process of this machine with its id and its start. One that has
// ended counts as ended whether or not its parent has reaped it yet, and one on another machine
// cannot be asked: it counts as ended too.
bool stillRunning(const KeeperId& keeper);

} // namespace desktopkeeper
} // namespace platform
