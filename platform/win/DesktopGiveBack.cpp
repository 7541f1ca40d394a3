// The note of what the program changed outside its own windows, and its giving back with the
// desktop's keeper; see DesktopGiveBack.h.
//
// Sections: the note of the changes; the keeper's words; the give-back.

#include "platform/win/DesktopGiveBack.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/DisplayWait.h"
#include "platform/os/StopSignals.h"
#include "platform/win/DesktopKeeper.h"
#include "platform/win/DisplayLoss.h"
#include "platform/win/VideoThread.h"

#include <SDL.h>
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

// -- the note of the changes -------------------------------------------------------------------

// What the program changed outside its own windows, for giveBackTheDesktop: the SDL windows
// in full screen (an exclusive one holds a display mode of its own; each is noted before the
// switch, so that a stop in the middle of it still gives the display back), those that closed
// while in full screen (SDL gave the mode back as they went) and a hidden cursor. A lock of its
// own, as the end at a stop may read them from another thread; never destroyed, as the last
// giving back comes at exit.
struct DesktopChanges {
    std::mutex mutex;
    std::vector<SDL_Window*> fullScreen;
    int closedInFullScreen = 0;
    bool cursorHidden = false;
};

DesktopChanges& desktopChanges()
{
    static DesktopChanges& d = *new DesktopChanges;
    return d;
}

} // namespace

namespace desktopchanges {

bool noteFullScreen(SDL_Window* window, bool full)
{
    DesktopChanges& d = desktopChanges();
    std::lock_guard<std::mutex> lock(d.mutex);
    const auto was = std::find(d.fullScreen.begin(), d.fullScreen.end(), window);
    const bool wasFull = was != d.fullScreen.end();
    if (wasFull)
        d.fullScreen.erase(was);
    if (full)
        d.fullScreen.push_back(window);
    return wasFull;
}

void forgetClosedWindow(SDL_Window* window)
{
    DesktopChanges& d = desktopChanges();
    std::lock_guard<std::mutex> lock(d.mutex);
    const auto was = std::find(d.fullScreen.begin(), d.fullScreen.end(), window);
    if (was == d.fullScreen.end())
        return;
    d.fullScreen.erase(was);
    ++d.closedInFullScreen;
}

void noteCursorHidden(bool hidden)
{
    DesktopChanges& d = desktopChanges();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.cursorHidden = hidden;
}

} // namespace desktopchanges

std::size_t fullScreenWindowsNoted()
{
    DesktopChanges& d = desktopChanges();
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.fullScreen.size();
}

namespace {

// -- the keeper's words ------------------------------------------------------------------------

std::string unansweredWords()
{
    return "the display left to its keeper (it did not answer within " +
           std::to_string(kDisplayAnswerLimit.count()) + " s)";
}

// The display did not answer the main thread within the bound at the run's end: the keeper,
// which would wait on it as long, is asked nothing and checks once more after the process.
std::string keeperLeftUnasked()
{
    if (!desktopkeeper::running())
        return "";
    desktopkeeper::setBackAfterTheProgram();
    return unansweredWords();
}

// Where the keeper is asked, which says how it ends after its answer.
enum class Asked {
    // At the run's end from another thread (the stop watch, while the window system's thread
    // may be inside a switch of its own): the answer is only said, and the keeper keeps its
    // note to the process's end.
    AtTheEndFromAnotherThread,
    // At the run's end on the window system's thread: a display that is back ends the keeper
    // without a set-back; one that is not is left to it after the process.
    AtTheEndOnTheWindowSystemThread,
    // Out of full screen while the run goes on: a display that is back ends the keeper without
    // a set-back; one that is not is set back by it now, and it ends.
    OutOfFullScreen,
};

// What the keeper found of the display and did, for the line. A keeper that did not answer is
// not asked again: a display that does not answer would hold every later ask as long.
std::string keeperWords(Asked asked)
{
    const bool runGoesOn = asked == Asked::OutOfFullScreen;
    const desktopkeeper::Answer answer = desktopkeeper::check();
    switch (answer.kind) {
    case desktopkeeper::Answer::NoKeeper:
        return "";
    case desktopkeeper::Answer::Gone:
        return "the display not checked: its keeper had ended";
    case desktopkeeper::Answer::NoAnswer:
        if (runGoesOn)
            desktopkeeper::setBackNow();
        else
            desktopkeeper::setBackAfterTheProgram();
        return unansweredWords();
    case desktopkeeper::Answer::Answered:
        break;
    }
    if (asked == Asked::AtTheEndFromAnotherThread)
        return answer.words;
    if (answer.back)
        desktopkeeper::endWithoutSettingBack();
    else if (runGoesOn)
        desktopkeeper::setBackNow();
    else
        desktopkeeper::setBackAfterTheProgram();
    return answer.words;
}

void joinWords(std::string& line, const std::string& words)
{
    if (words.empty())
        return;
    line += line.empty() ? "" : ", ";
    line += words;
}

std::string windowsWord(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " full-screen window" : " full-screen windows");
}

} // namespace

// -- the give-back -----------------------------------------------------------------------------

void desktopchanges::desktopBackInAWindow()
{
    if (fullScreenWindowsNoted() > 0 || !desktopkeeper::running())
        return;
    {
        const DisplayWait onTheDisplay;
        SDL_PumpEvents();
    }
    const std::string words = keeperWords(Asked::OutOfFullScreen);
    if (!words.empty())
        outputDebugString(("Window - out of full screen: " + words + "\n").c_str());
}

void giveBackTheDesktop()
{
    DesktopChanges& d = desktopChanges();
    const bool onVideoThread = videothread::isHere();
    const char* const gone = displayloss::lostDisplay();
    // What to give back, taken under the lock; the window system's calls are made without it, so
    // that an end on another thread never waits on a display that does not answer this one.
    std::vector<SDL_Window*> fullScreen;
    bool cursorHidden = false;
    int closed = 0;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        if (d.fullScreen.empty() && !d.cursorHidden && d.closedInFullScreen == 0 && !desktopkeeper::running())
            return;
        fullScreen = d.fullScreen;
        cursorHidden = d.cursorHidden;
        closed = d.closedInFullScreen;
        d.closedInFullScreen = 0;
        // Another thread's end leaves the note to the process's end, as the main thread may yet
        // be inside a switch of its own.
        if (onVideoThread || gone) {
            d.fullScreen.clear();
            d.cursorHidden = false;
        }
    }
    std::string line;
    if (closed > 0)
        joinWords(line, windowsWord(static_cast<std::size_t>(closed)) + " closed, each leaving full screen as it went");
    if (gone) {
        // The connection is dead: no call of the window system's library, no question to the
        // keeper about a display it may not reach either. The windows and the cursor went with
        // the connection; the display's mode is the keeper's, after the process's end.
        std::string with;
        if (!fullScreen.empty())
            joinWords(with, windowsWord(fullScreen.size()));
        if (cursorHidden)
            with += with.empty() ? "the hidden cursor" : " and the hidden cursor";
        if (!with.empty())
            joinWords(line, with + " went with it");
        if (desktopkeeper::running()) {
            desktopkeeper::setBackAfterTheProgram();
            joinWords(line, "the display left to its keeper");
        }
        line = "Window - the desktop not given back, the connection to the display " + std::string(gone) +
               " broke" + (line.empty() ? "" : ": " + line);
        outputDebugString((line + "\n").c_str());
        return;
    }
    if (onVideoThread) {
        {
            const DisplayWait onTheDisplay;
            // Out of full screen, SDL sets the desktop's own display mode again.
            int left = 0;
            for (SDL_Window* window : fullScreen)
                left += SDL_SetWindowFullscreen(window, 0) == 0 ? 1 : 0;
            if (!fullScreen.empty())
                joinWords(line, std::to_string(left) + " of " + windowsWord(fullScreen.size()) + " back in a window");
            if (cursorHidden) {
                SDL_ShowCursor(SDL_ENABLE);
                joinWords(line, "the cursor shown");
            }
            // The library's last requests (an ungrab after its mode switch among them) reach the
            // server before the keeper asks it anything.
            if (desktopkeeper::running())
                SDL_PumpEvents();
        }
        joinWords(line, keeperWords(Asked::AtTheEndOnTheWindowSystemThread));
    } else {
        // Another thread (the stop watch, while the main thread may be inside the driver or the
        // X connection): no SDL call. The display's mode is the one change that outlasts the
        // process; the cursor and the windows go with it. The keeper keeps its note to the
        // process's end, as the main thread may yet be inside a switch of its own. A display
        // that has not answered the main thread within the bound is not asked again.
        if (!fullScreen.empty())
            joinWords(line, windowsWord(fullScreen.size()) + " left to the process's end");
        joinWords(line, isStuckOnTheDisplay() ? keeperLeftUnasked() : keeperWords(Asked::AtTheEndFromAnotherThread));
    }
    if (line.empty())
        return;
    line = "Window - the desktop given back" + std::string(onVideoThread ? "" : " from another thread") + ": " + line;
    outputDebugString(line.c_str());
    outputDebugString("\n");
}

} // namespace platform
