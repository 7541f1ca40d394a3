#pragma once

// What the program changed outside its own windows (a window in full screen, the cursor hidden,
// on X the display's set-up, which the desktop's keeper noted) and its giving back: at the
// run's end, and out of full screen while the run goes on. The window calls note the changes
// as they make them.

#include <cstddef>

struct SDL_Window;

namespace platform {

// The windows noted in full screen, which an end gives back: a window is noted before the
// switch is made (a stop while it is made still gives the display back), keeps the note it had
// when the switch fails, and is no longer noted once back in a window or destroyed.
std::size_t fullScreenWindowsNoted();

// What the program changed outside its windows goes back as it was: each window still in full
// screen back in a window (the desktop's display mode with it), a hidden cursor shown, and on X
// the display's set-up as the desktop's keeper noted it before the first switch, which then
// forgets it (desktopkeeper). The exit does it; an end that skips the exit calls it before
// (one line in the debug output says what it gave back). Nothing to give back, it touches
// nothing. Off the thread that started the window system (an end at a stop, from the stop
// watch, while the main thread may be inside the driver) it makes no call of the window system
// library: the keeper sets the display back, and keeps its note to the process's end; the
// windows and the cursor go with the process. The keeper's answer is waited for at most
// kDisplayAnswerLimit on either thread; one that does not come leaves the display to the
// keeper's own end's work.
void giveBackTheDesktop();

// The window calls' notes of what they change (the closed window and the cursor in Window.cpp,
// full screen in WindowFullScreen.cpp); a lock of their own, as an end at a stop may read them
// from another thread.
namespace desktopchanges {

// Notes the window in full screen or not; true when it was noted before.
bool noteFullScreen(SDL_Window* window, bool full);
// A window that went is never left noted (its SDL window may be another's next); one that was
// in full screen is counted as closed there, in the same hold of the lock, so that an end on
// another thread sees it as one or the other. Called once the library's destroy has returned:
// that is where the library gives the desktop's display mode back, and an end on another
// thread while it waits there sees the window still in full screen.
void forgetClosedWindow(SDL_Window* window);
void noteCursorHidden(bool hidden);
// Out of full screen with no window left in it: the keeper checks the desktop and, where it is
// back, forgets its note, so that the next switch notes the user's desktop afresh.
void desktopBackInAWindow();

} // namespace desktopchanges
} // namespace platform
