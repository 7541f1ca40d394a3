#pragma once

#include <csignal>

namespace platform {

// SIGINT, SIGTERM and SIGHUP (the terminal the run was started from closed) ask the program
// to end in order. Once installStopSignals has run, each of them is only counted here, with a
// lock-free count that any code may read at any time, the long stretches of loading included;
// the window layer turns each new one into the end request and the closing of the windows, as
// the system's own quit event. The program's own
// handler stays in place until the process ends, so a signal never ends it by its default
// action, however late it comes. Install once, early, from the main thread, before the window
// layer starts (the window system's library then leaves the signals alone). A signal that is
// ignored when it is installed (the program was started so: nohup, a script's `./demo &`) is
// left ignored for the whole run, as the standard tools do.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
void installStopSignals();

// A write to a terminal or pipe whose reader has gone (`./demo | tee run.txt`, and Ctrl-C
// stops tee too) fails with EPIPE instead of ending the process by SIGPIPE: the run still
// ends in order, its end line in the log and its status its own. For the whole process (the
// program starts no other program, which would inherit it); install once, early.
void ignoreBrokenPipes();

// Signals counted so far (0 until the first). Forgetting them is for tests and a new run in one
// process. The total counts the forgotten ones too: a reader that takes each signal once keeps
// the total it last took.
unsigned stopSignalCount();
unsigned stopSignalTotal();
void forgetStopSignals();

// The end of the run at a stop, for a span of the program's work (its start-up). While a check
// is set:
// - checkForStop, a check point of the work, calls it on the thread that set it once a stop
//   signal has come (it costs a lock-free read before); runStopCheck calls it there whatever
//   the count (the caller took a stop of another kind: a key, the window closed);
// - a watch thread calls it itself when a stop signal has come and the setting thread has not
//   reached a check point within graceSeconds (a stretch without one: a driver's work, one
//   large allocation), so a stop is heard at any point of the span.
// The check ends the process or returns (it saw no stop to end at); it runs once at a time,
// never while another thread holds a stop hold. Setting null ends the span (the watch thread
// is joined); the check is then not called again.
using StopCheck = void (*)();
constexpr double kStopGraceSeconds = 0.3;
void setStopCheck(StopCheck check, double graceSeconds = kStopGraceSeconds);
void checkForStop();
void runStopCheck();

// A stretch that a stop must not cut (a file being saved under a temporary name): the check is
// not run on another thread until it ends, nor on this one while it lasts. They nest.
void beginStopHold();
void endStopHold();

} // namespace platform
