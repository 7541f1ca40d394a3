#pragma once

#include <cstddef>

namespace platform {

// The terminal's copies of the program's lines (the user's lines on stdout, warnings and the
// echoed debug output on stderr) are written by a thread of their own with write(2), in the
// order they were given, stdout's and stderr's together. A reader that stopped reading (a pipe
// nobody reads, a pager waiting for a key, a terminal held by Ctrl-S) then holds that thread
// alone: never the thread that said the line, nor a lock of the output's, nor an end. The log
// has every line; what the terminal cannot take is dropped quietly, whole lines at a time: a
// text that finds the queue full, and at an end what the terminal did not take in its time.
//
// Queues text for fd (STDOUT_FILENO or STDERR_FILENO); returns at once.
void toTerminal(int fd, const char* text, std::size_t length);

// The terminal's chance at an end: returns once everything queued is written, or once the
// terminal has taken nothing for kTerminalStallSeconds, and never later than
// kTerminalMostSeconds. A terminal found taking nothing is not waited for again until it
// takes something. Every path that ends the process in order calls it before the end; an exit
// gives it by itself, and each text queued after that gets it too.
constexpr double kTerminalStallSeconds = 0.5;
constexpr double kTerminalMostSeconds = 2.0;
void giveTheTerminalItsTime();

// What the queue holds at most, in bytes. Tests lower it; 0 restores the default.
constexpr std::size_t kTerminalQueueLimit = 1u << 20;
void setTerminalQueueLimitForTest(std::size_t bytes);
// What it holds now, in bytes: a text the writer has taken up is no longer in it.
std::size_t terminalQueuedBytes();

} // namespace platform
