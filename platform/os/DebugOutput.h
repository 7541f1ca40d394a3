#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// What a text of the debugger output is: the engine's own chatter (outputDebugString), or
// text a user must see (outputErrorString: warnings, fatal errors), which reaches stderr
// beside the log.
enum class TextKind { Debug, User };

// The debugger output: every text goes to one sink, with its kind. Tests swap the sink to
// capture exact lines (and tell a user's warnings from chatter by the kind); otherwise the text
// goes to the program's log file when one is open, else to stderr (unless a log was asked for
// and could not be made, see openDebugLog).
using DebugSink = std::function<void(const char* text, TextKind kind)>;

void outputDebugString(const char* text);

// Installs a sink (an empty one restores the log or stderr) and returns the previous one.
DebugSink setDebugSink(DebugSink sink);

// Text a user must see (warnings, fatal errors): the debugger output as above and, when that
// is a log file, stderr as well. With a sink installed it goes to the sink alone.
void outputErrorString(const char* text);

// A line for the user: into the log file, then on stdout, so that a stdout whose reader has
// gone, or stopped reading, loses only its own copy. The copies on stdout and stderr are
// queued for the terminal and never waited for (TerminalQueue.h): the log has every line.
void outputUserLine(const char* text);

// The program's log: from now on the debugger output goes to this file, made anew as a new
// file in the old one's place, the old one kept beside it as path.old (a run still going, or a
// descriptor of the old one still open elsewhere, writes on into it; a link in its place is
// not followed), each text written through at once so that a crash keeps everything logged
// before it; with echo the debugger output is copied to stderr. The open log is marked as a
// run's (a lock on the file, which a process it hands the file to holds too): a log still
// marked so is never renamed over, emptied or unlinked by a later run, which then writes
// under a name of its own, path.PID, and says so in one line on stderr and in that log. False
// (errno says why) when no file can be made: the debugger output is then dropped, with echo
// copied to stderr, while error texts still reach stderr; closeDebugLog puts it back on
// stderr. A log whose write fails later (a full disk, a file-size limit) is said once on
// stderr, with the name it bears then, and is then as one that could not be made.
bool openDebugLog(const char* path, bool echo);
void closeDebugLog();
bool isDebugLogOpen();

// For a report written inside a signal handler, read without a lock: the open log's file
// descriptor (-1 while none is open), and into buffer its file name without the folder as the
// file bears it now (another run in the folder may have moved it to path.old since).
int debugLogDescriptor();
void debugLogName(char* buffer, std::size_t size);

// Runs hook between the old log's move and the new one's making (null: none), for a test that
// makes the file in between as another process could.
void setBeforeTheLogIsMadeForTest(void (*hook)());

// A log stops growing at this size: one last line says so and later debugger output is
// dropped (error texts still reach stderr). A run that repeats a line each frame cannot fill
// the disk.
constexpr std::size_t kDebugLogLimit = 64u * 1024u * 1024u;
// Tests lower the limit; 0 restores kDebugLogLimit.
void setDebugLogLimitForTest(std::size_t bytes);

} // namespace platform
