#pragma once

// The link between the program and its desktop keeper, as both ends read and write it: the
// keeper's descriptors as the program hands them over, a line sent and a line waited for, an
// answer's line, and the stop signals the keeper hears. Its two ends only (DesktopKeeper.cpp,
// the program's; DesktopKeeperProcess.cpp, the keeper's).

#include <chrono>
#include <csignal>
#include <string>

namespace platform {
namespace desktopkeeper {

// The keeper's descriptors: the link to the program, and the program's log (if it had one).
constexpr int kLinkFd = 3;
constexpr int kLogFd = 4;

// The program's words that end the keeper's watch (the others: "program", "check", "heard").
constexpr const char* kEndWithoutSettingBack = "end without setting back";
constexpr const char* kSetBackNow = "set back now";

// Sends one line (the line's end added); false where the link is gone.
bool sendLine(int fd, const std::string& line);

// What waiting for a line came to.
enum class Read {
    Line,    // one is in line
    Closed,  // the link's end (or an error on it)
    Late,    // the deadline passed
    Stopped, // a stop signal came (only where stops are heard)
};

// Reads up to a line's end into line (without it), keeping what follows in buffer; waits at most
// until deadline (none: for good). With stopped, the stop signals (blocked otherwise) are taken
// while it waits, and one whose handler set *stopped ends the wait.
Read readLine(int fd, std::string& buffer, std::string& line,
              const std::chrono::steady_clock::time_point* deadline = nullptr,
              const volatile std::sig_atomic_t* stopped = nullptr);

// An answer's line: "<outcome> <words>", the outcome a desktopmodes::Restored's.
std::string answerLine(int outcome, const std::string& words);
struct AnswerLine {
    int outcome = 0;
    std::string words;
};
AnswerLine readAnswerLine(const std::string& line);

// The stops meant for the program (kStopSignals), as a set: the keeper hears them as the
// program's end, and has them blocked but while it waits for the program's word.
sigset_t stopSignalSet();

} // namespace desktopkeeper
} // namespace platform
