#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Runs work in a forked child (readied by readyForAFork first) and returns its exit status:
// work's result, or the status the child ended with itself (exit, _exit). -1 when it was ended
// by a signal, or when it had not ended within limit: only a guard against a hang, many times
// what any case takes; the child is then killed, and the case fails saying so.
int runInChild(const std::function<int()>& work, std::chrono::seconds limit = std::chrono::minutes(1));

// Readies the process for a fork whose child runs the engine's code (not one that only execs):
// buffered output flushed, so none is written twice, and the terminal's writers done. Under
// ThreadSanitizer, whose child of a process with other threads may start no thread and gets
// its signals' handlers run late or never, it also waits for threads still ending (a guard
// against a hang only) and fails the case, naming those left; false then.
bool readyForAFork();

// The names of this process's threads other than the caller (as /proc shows them), the
// sanitizer's own left out.
std::vector<std::string> otherThreads();
