#pragma once

#include "platform/os/DisplayBound.h"

#include <chrono>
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

// A write that cannot be made fails with its error instead of ending the process by a signal:
// to a terminal or pipe whose reader has gone (`./demo | tee run.txt`, and Ctrl-C stops tee
// too) with EPIPE instead of SIGPIPE, and past the size of file the process may write
// (`ulimit -f`, as a shared host or a batch system sets it) with EFBIG instead of SIGXFSZ. The
// run still ends in order, its end line said and its status its own; the log, a scene cache or
// a frame past the limit is a save that failed. For the whole process (the only program it
// starts, its desktop's keeper, calls this too); install once, early.
void ignoreWriteFailureSignals();

// Signals counted so far (0 until the first). Forgetting them is for tests and a new run in one
// process. The total counts the forgotten ones too: a reader that takes each signal once keeps
// the total it last took.
unsigned stopSignalCount();
unsigned stopSignalTotal();
void forgetStopSignals();

// The end of the run at a stop, for a span of the program's work (the program sets it for its
// whole run, from its start to the process's end). While a check is set, its phase says who
// hears a stop:
// - CheckPoints (the start-up, and the phase a new check begins in): checkForStop, a check
//   point of the work, calls it on the thread that set it once a stop signal has come (it
//   costs a lock-free read before); runStopCheck calls it there whatever the count (the caller
//   took a stop of another kind: a key, the window closed); a watch thread calls it itself
//   when a stop signal has come and the setting thread has not reached a check point within
//   graceSeconds (a stretch without one: a driver's work, one large allocation), so a stop is
//   heard at any point of the span.
// - OwnStop (the show): the setting thread hears a stop its own way (its frame loop) and
//   carries out the end itself; check points pass. The watch calls the check only when a stop
//   signal has come and the setting thread is waiting on the display (beginDisplayWait) and
//   has been for displaySeconds: a display that does not answer does not hold the end.
// - Ending (the setting thread carries out the run's end, whatever its cause, the exit's own
//   work included): the watch calls the check where the setting thread has waited on the
//   display for displaySeconds, a stop signal or none. Its own work (saving the last frames,
//   writing files) is never cut.
// The check ends the process or returns (it saw nothing to end at); it runs once at a time,
// never while another thread holds a stop hold. Setting null ends the span (the watch thread
// is joined); the check is then not called again. A span left set to the process's end is
// fine: the watch is no object the exit tears down.
using StopCheck = void (*)();
constexpr double kStopGraceSeconds = 0.3;
enum class StopPhase { CheckPoints, OwnStop, Ending };
void setStopCheck(StopCheck check, double graceSeconds = kStopGraceSeconds,
                  double displaySeconds = std::chrono::duration<double>(kDisplayAnswerLimit).count());
void setStopPhase(StopPhase phase);
StopPhase stopPhase();
void checkForStop();
void runStopCheck();

// The run ends now, on this thread, for a cause the check reads itself (the display went
// away): the check runs here whatever the phase and the count, once no other thread holds a
// stop hold; a check already running on another thread is waited for (it ends the process).
// Called inside the check on this same thread, it runs the check again there. Returns when no
// check is set, or when the check returned. A save under way on this very thread cannot be
// finished from here: it is given up, whole (its temporary file is never renamed), and the
// caller does not go back to it.
void endTheRunHere();

// A call that waits on the display's answer (a frame's present, the window system's events, a
// window's making or destruction, a switch of the display mode), on the thread that makes the
// window system's calls: the watch's bound of the phases above. They nest; the outermost one
// counts from its beginning. Only time the process ran counts: a stop (Ctrl-Z, SIGSTOP) that
// comes into a wait restarts its count when the process goes on (installStopSignals takes
// SIGCONT for that, and nothing else).
void beginDisplayWait();
void endDisplayWait();
// Whether that thread has been inside one display wait for displaySeconds or more of the
// process's running time: the display did not answer it within the bound.
bool isStuckOnTheDisplay();
// The watch's looks at the setting thread in the phases where it hears no check point (a test
// counts them to see it has looked, without a clock).
unsigned stopWatchLooks();

// A stretch that a stop must not cut (a file being saved under a temporary name): the check is
// not run on another thread until it ends, nor on this one while it lasts. They nest.
void beginStopHold();
void endStopHold();

} // namespace platform
