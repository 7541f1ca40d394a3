#pragma once

#include "platform/os/DisplayBound.h"
#include "platform/win/DesktopPlan.h"

#include <chrono>
#include <string>
#include <sys/types.h>

namespace platform {

// The keeper of the desktop: a small process of the program's own (the same executable, started
// again with kKeeperArgument, named kKeeperName in `ps -e` and `top`) that holds the X display's
// set-up as it was before the first switch to full screen, and which of its CRTCs showed the
// program, and outlives the program. It answers "ready" once it has noted, then waits on a
// socket to the program, whose first word ("program", where it shows) comes before its switch:
// - "check": it compares the display with its note, sets back what the program changed and
//   answers in words (desktopmodes::words); "heard": the program has logged that answer;
// - "end without setting back": the desktop is back by the program's own doing; the keeper
//   ends;
// - "set back now": the program goes on without it (out of full screen, the display not back):
//   it sets back what differs, says so in one line in the program's log, and ends;
// - the socket closing without a word (the program died in any way: a kill, a crash, a quit;
//   or it ended with the display not back): the same, its line "after the program's end";
//   before the program's first word, the program changed nothing: the keeper ends silently.
// Each attempt waits for the display at most kKeeperDisplaySeconds (kDisplaySecondsVariable
// shortens it). SIGTERM, SIGHUP and SIGINT (a `pkill -f`, or whatever stops every process of the
// run; kStopSignals) are taken as the program's end: the program has kStopLimit to say "set back
// now" or close the socket, and past it the keeper does its end's work anyway.
// It runs in a session of its own (no terminal's signals, nor those sent to the run's process
// group), in "/", with /dev/null on 0-2, the socket on 3 and the log on 4, and nothing else of
// the program's open.
namespace desktopkeeper {

constexpr const char* kKeeperArgument = "--desktop-keeper";
// Its name in `ps -e` and `top`: one that neither `killall demo` nor `pkill demo` matches.
constexpr const char* kKeeperName = "desktop-keeper";
constexpr unsigned kKeeperDisplaySeconds = 60;
// A whole number of seconds from 1 on in this variable takes the place of kKeeperDisplaySeconds;
// only the keeper reads it (a test's way to outlast the bound).
constexpr const char* kDisplaySecondsVariable = "DEMO_KEEPER_DISPLAY_SECONDS";
constexpr auto kStopLimit = std::chrono::seconds(5);
// How long the program waits for a keeper that starts; an answer is waited for as long as any
// other wait on the display at the run's end (kDisplayAnswerLimit).
constexpr auto kStartLimit = std::chrono::seconds(5);

// main's first question: is this process started as the keeper? Then runKeeper is its life
// (DesktopKeeperProcess.cpp), returning its exit status. Every executable that may switch to
// full screen on X asks it.
bool isKeeperCall(int argc, char** argv);
int runKeeper(int argc, char** argv);

// The program's side (DesktopKeeper.cpp); any thread may call these, start on the window
// system's thread.

// Starts a keeper for the X display named, which notes its set-up before it answers, and the
// CRTCs that show programAt (the program's window's display; an empty area: every CRTC counts
// as the program's). A keeper already running keeps the note it has (a second switch while in
// full screen notes nothing anew). False, with one line in the debug output, when none runs
// after it. The wait for the keeper's note is a wait on the display (DisplayWait), and holds
// none of the calls below: an end on another thread finds no keeper meanwhile. A program that
// ends before the keeper has answered leaves it nothing to do: it ends without a word.
bool start(const std::string& displayName, const desktopplan::Area& programAt = {});
// A keeper is there to ask.
bool running();

struct Answer {
    enum Kind {
        NoKeeper, // none started, or left
        Gone,     // it had ended: the link closed from its end, or its process was over
        NoAnswer, // none within the limit
        Answered,
    };
    Kind kind = NoKeeper;
    bool back = false;  // the display holds the noted set-up now
    std::string words;  // desktopmodes::words of what the keeper found and did
};
// Asks the keeper to compare and set back; waits at most limit for its answer (and for another
// thread's use of the link). An answer is marked heard: the keeper leaves it to the program.
Answer check(std::chrono::milliseconds limit = kDisplayAnswerLimit);
// How the keeper ends, one of three, after which it is asked nothing more:
// The desktop is back: the keeper forgets its note and ends, setting nothing back; the next
// switch notes afresh.
void endWithoutSettingBack();
// The run goes on without the keeper (out of full screen, the display not back): it sets back
// what differs now and ends, and its process is reaped once it ends.
void setBackNow();
// The program is at its end with the display not back: the link stays open to the process's
// end, after which the keeper checks once more and sets back what differs.
void setBackAfterTheProgram();
// The last keeper's process (-1: none started yet), which may have ended; for tests.
pid_t lastKeeperProcess();

} // namespace desktopkeeper
} // namespace platform
