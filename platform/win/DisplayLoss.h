#pragma once

namespace platform {

// The loss of the X display under a run (the server ended, a log-out, a forwarded display
// dropped, the program's connection killed) is the program's to take. By Xlib's default it
// ends the process with exit(1) from inside whatever call met it (the GL driver's present
// among them): the exit's handlers then wait in the window system's library on the dead
// connection, and threads still running are torn down under it. From install on:
// - the loss, met by any thread inside Xlib, ends the run on that thread
//   (platform::endTheRunHere: the run's end line with the display's loss as its cause, a save
//   under way finished first); the process then ends with no exit handler run, so nothing
//   touches the dead connection after it. The handler never returns: past it Xlib would end
//   the process by its own exit, and a program that returned instead (XSetIOErrorExitHandler)
//   would meet the dead connection again in each later call of the library and the GL driver,
//   which neither is made to survive;
// - a thread of its own watches a connection of its own to the display for its end, so that
//   the loss also ends a run whose main thread does not talk to the display then (stuck on a
//   file while it loads). That connection makes no request after its opening.
// Install once, on the thread that started the window system, after it started on X.
namespace displayloss {

void install(const char* displayName);

// The display's name (":0") once the connection to it was lost; null until then.
const char* lostDisplay();

// Watches fd on a thread of its own for its peer's end (a hang-up, or the end of what it
// sends, which is read and dropped), and calls lost there then. Tests give it a socket pair.
void watchForHangUp(int fd, void (*lost)());
// The watch's thread's name, as `top -H` and `ps -L` show it.
constexpr const char* kWatchThreadName = "demo display";

} // namespace displayloss
} // namespace platform
