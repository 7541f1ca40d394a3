#pragma once

#include <chrono>
#include <functional>

// Runs work in a forked child (buffered output flushed first, so none is written twice) and
// returns its exit status: work's result, or the status the child ended with itself (exit,
// _exit). -1 when it was ended by a signal, or when it had not ended within limit: only a
// guard against a hang, many times what any case takes; the child is then killed, and the
// case fails saying so.
int runInChild(const std::function<int()>& work, std::chrono::seconds limit = std::chrono::minutes(1));
