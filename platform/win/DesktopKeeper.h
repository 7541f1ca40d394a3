#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

namespace platform {

// The keeper of the desktop: a small process of the program's own (the same executable, started
// again with kKeeperArgument) that holds the X display's set-up as it was before the first
// switch to full screen and outlives the program. It waits on a socket to the program:
// - "check": it compares the display with its note, sets back what differs and answers in
//   words (desktopmodes::words); "heard": the program has logged that answer;
// - "forget": the desktop is back by the program's own doing; the keeper ends;
// - the socket closing without "forget" (the program died in any way: a kill, a crash, a
//   quit; or its own give-back could not reach the display): it waits for the display at most
//   kKeeperDisplaySeconds, sets back what differs, says so in one line in the program's log,
//   and ends.
// It runs in a session of its own (no terminal's signals, nor those sent to the run's process
// group), in "/", with /dev/null on 0-2, the socket on 3 and the log on 4, and nothing else of
// the program's open.
namespace desktopkeeper {

constexpr const char* kKeeperArgument = "--desktop-keeper";
constexpr unsigned kKeeperDisplaySeconds = 60;
// How long the program waits for a keeper that starts, and for an answer at its end.
constexpr auto kStartLimit = std::chrono::seconds(5);
constexpr auto kAnswerLimit = std::chrono::seconds(2);

// main's first question: is this process started as the keeper? Then runKeeper is its life,
// returning its exit status. Every executable that may switch to full screen on X asks it.
bool isKeeperCall(int argc, char** argv);
int runKeeper(int argc, char** argv);

// The program's side; any thread may call these.

// Starts a keeper for the X display named, which notes its set-up before it answers. A keeper
// already running keeps the note it has (a second switch while in full screen notes nothing
// anew). False, with one line in the debug output, when none runs after it.
bool start(const std::string& displayName);
bool running();

struct Answer {
    enum Kind { NoKeeper, NoAnswer, Answered };
    Kind kind = NoKeeper;
    bool back = false;  // the display holds the noted set-up now
    std::string words;  // desktopmodes::words of what the keeper found and did
};
// Asks the keeper to compare and set back; waits at most limit for its answer (and for another
// thread's use of the link). An answer is marked heard: the keeper leaves it to the program.
Answer check(std::chrono::milliseconds limit = kAnswerLimit);
// The desktop is back: the keeper forgets its note and ends; the next switch notes afresh.
void forget();
// The link closes without a word, as at the program's death: the keeper does its end's work.
void letGo();
// The last keeper's process (-1: none started yet), which may have ended; for tests.
pid_t lastKeeperProcess();

} // namespace desktopkeeper
} // namespace platform
