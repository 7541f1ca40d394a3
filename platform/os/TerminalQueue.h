#pragma once

#include <cstddef>

namespace platform {

// The terminal's copies of the program's lines (the user's lines on stdout, warnings and the
// echoed debug output on stderr) are written with write(2) by a thread of each stream's own,
// started when a text is queued and ended once its queue is empty. A reader that stopped
// reading (a pipe nobody reads, a pager waiting for a key, a terminal held by Ctrl-S) then
// holds that stream's thread alone: never the thread that said the line, nor a lock of the
// output's, nor an end, nor the other stream. Where stdout and stderr are one file (a
// terminal showing both), their texts reach it in the order given. The log has every line;
// what a stream cannot take is dropped quietly, whole lines at a time: a text that finds its
// stream's queue full, and at an end what the stream did not take in its time.
//
// Queues text for fd (STDOUT_FILENO or STDERR_FILENO); returns at once.
void toTerminal(int fd, const char* text, std::size_t length);

// What an end's chance for the terminal came to.
enum class TerminalTime {
    // Everything queued is written.
    Written,
    // A stream took nothing for kTerminalStallSeconds, or the whole wait reached
    // kTerminalMostSeconds: what it holds is left queued.
    GaveUp,
    // Each stream that holds something was found taking nothing before and has taken nothing
    // since: not waited for again.
    PassedOver,
};

// The terminal's chance at an end: returns once everything queued is written, or once each
// stream that still holds something has taken nothing for kTerminalStallSeconds, and never
// later than kTerminalMostSeconds. The calling thread writes what no stream's thread is
// writing itself (an end on a starved processor waits for no other thread to be scheduled);
// each write waits only as long as poll(2) says the stream takes it. A stream found taking
// nothing is not waited for again until it takes something. Every path that ends the process
// in order calls it before the end; an exit gives it by itself, and each text queued after
// that gets it too.
constexpr double kTerminalStallSeconds = 0.5;
constexpr double kTerminalMostSeconds = 2.0;
TerminalTime giveTheTerminalItsTime();

// Waits until every text queued is written and no stream's thread is left, so that a fork
// finds the process with no thread of the queue's; false, and the threads left, once that
// took longer than seconds (a stream that takes nothing).
bool settleTerminalWriters(double seconds);

// What each stream's queue holds at most, in bytes. Tests lower it; 0 restores the default.
constexpr std::size_t kTerminalQueueLimit = 1u << 20;
void setTerminalQueueLimitForTest(std::size_t bytes);
// What the queues hold now, in bytes: a text a writer has taken up is no longer in them.
std::size_t terminalQueuedBytes();

} // namespace platform
