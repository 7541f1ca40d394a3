#pragma once

#include "platform/os/StopSignals.h"

#include <csignal>
#include <functional>
#include <iterator>
#include <string>
#include <sys/types.h>

// The program's own stop signals (platform::installStopSignals) in a test's process for a
// scope: SIGINT, SIGTERM and SIGHUP only counted while it lasts (and SIGCONT taken as the program
// takes it); afterwards the actions before it come back, the count is forgotten and no stop check is left set.
class StopSignalScope {
public:
    StopSignalScope();
    ~StopSignalScope();
    StopSignalScope(const StopSignalScope&) = delete;
    StopSignalScope& operator=(const StopSignalScope&) = delete;

private:
    struct sigaction before[std::size(platform::kStopSignals)] {};
    struct sigaction continueBefore {};
};

// The number of times a thread of this process has gone to sleep of its own accord (from
// /proc: a wait on a lock, a semaphore, a timer); -1 when it cannot be read.
long voluntarySleeps(pid_t thread);

// Waits until done() holds (false when it never did); the minute is only a guard against a hang.
bool untilOrAMinute(const std::function<bool()>& done);
