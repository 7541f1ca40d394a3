/*
 * Swaps the process's actions for the stop signals and SIGCONT to the program's own handlers for a
 * scope, restoring the saved actions afterwards, and adds two helpers for tests of waiting
 * threads: a per-thread sleep count read from /proc and a polling wait.
 */
#include "tests/support/StopSignalScope.h"

#include "platform/os/StopSignals.h"

#include <chrono>
#include <fstream>
#include <thread>

StopSignalScope::StopSignalScope()
{
    // Saved before anything is installed, so the destructor puts back exactly what the test
    // process had.
    for (std::size_t i = 0; i < std::size(platform::kStopSignals); ++i)
        ::sigaction(platform::kStopSignals[i], nullptr, &before[i]);
    ::sigaction(SIGCONT, nullptr, &continueBefore);
    platform::forgetStopSignals();
    // As a program started with each signal at its default: a test run started with one ignored
    // (a script's `ctest &`) would otherwise leave it ignored.
    for (int signal : platform::kStopSignals)
        std::signal(signal, SIG_DFL);
    // Installed after the reset to default, so the program's handlers start from the state a fresh
    // process has.
    platform::installStopSignals();
}

StopSignalScope::~StopSignalScope()
{
    // The stop check is cleared before the old actions come back.
    platform::setStopCheck(nullptr);
    for (std::size_t i = 0; i < std::size(platform::kStopSignals); ++i)
        ::sigaction(platform::kStopSignals[i], &before[i], nullptr);
    ::sigaction(SIGCONT, &continueBefore, nullptr);
    platform::forgetStopSignals();
}

long voluntarySleeps(pid_t thread)
{
    // Linux-only: each thread's status file under /proc/self/task.
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size()));
    // Reached when the file cannot be opened or has no such line.
    return -1;
}

bool untilOrAMinute(const std::function<bool()>& done)
{
    const auto started = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - started > std::chrono::minutes(1))
            return false;
        // Polls every millisecond; the minute is measured on the steady clock, so wall-clock
        // changes do not shorten or stretch it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
