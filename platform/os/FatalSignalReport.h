#pragma once

namespace platform {

class SignalSafeText;

// Writes the start of the line a fatal signal prints, signalWords included ("demo: mode 2
// (viewer) died of SIGSEGV (segmentation fault) while drawing frame 812, ..."). It runs inside
// the signal handler: only what a handler may do (no allocation, no lock, no stdio; plain
// lock-free values read).
using FatalSignalDescriber = void (*)(SignalSafeText& line, const char* signalWords);

// From now on a fatal signal (SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, and SIGQUIT, the
// terminal's Ctrl-\ asking for a core; SIGQUIT is left ignored when it is so at the
// installation, as the standard tools leave it) prints one line on
// stderr: describe's words (the signal's alone without one) and where the backtrace went
// ("; backtrace in demo.log"). The program's log (openDebugLog) gets the same line, the
// signal's detail (the address at fault, or the process that sent it), the thread, and the
// backtrace of that thread; with no log open the backtrace follows the line on stderr. The log
// is written first, and stderr only when it takes a write at once (a reader that stopped
// reading holds no crash); the lines queued for the terminal before the crash may not reach
// it (the log has them). Then
// the signal's default action ends the process, so its exit status is still the signal and a
// core dump is still made where one is enabled. The handler runs on a stack of its own on the
// calling thread, so a stack overflow there is reported too (another thread's overflow ends
// the process without a report). A report still under way after reportDeadlineSeconds (held
// up by a lock it needs, which another thread holds) is cut short with a note where the
// backtrace goes, and the process ends by its signal all the same. Install once, early, from
// the main thread.
constexpr unsigned kReportDeadlineSeconds = 10;
void installFatalSignalReport(FatalSignalDescriber describe, unsigned reportDeadlineSeconds = kReportDeadlineSeconds);

// "SIGSEGV (segmentation fault)"; null for a signal not reported.
const char* fatalSignalWords(int signal);

} // namespace platform
