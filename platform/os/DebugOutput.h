#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// The debugger output: every text goes to one sink. Tests swap the sink to capture exact
// lines; otherwise the text goes to the program's log file when one is open, else to stderr.
using DebugSink = std::function<void(const char* text)>;

void outputDebugString(const char* text);

// Installs a sink (an empty one restores the log or stderr) and returns the previous one.
DebugSink setDebugSink(DebugSink sink);
// Asked by a sink while it is called: whether the text came through outputErrorString, i.e.
// would reach stderr beside the log. Tests tell a user's warnings from chatter by it.
bool isUserText();

// Text a user must see (warnings, fatal errors): the debugger output as above and, when that
// is a log file, stderr as well. With a sink installed it goes to the sink alone.
void outputErrorString(const char* text);

// A line for the user on stdout (flushed at once), kept in the log file too.
void outputUserLine(const char* text);

// The program's log: from now on the debugger output goes to this file, created anew (a link
// in its place is not followed), each text written through at once so that a crash keeps
// everything logged before it; with echo the debugger output is copied to stderr. False when
// the file cannot be made: the output stays on stderr.
bool openDebugLog(const char* path, bool echo);
void closeDebugLog();
bool isDebugLogOpen();

// A log stops growing at this size: one last line says so and later debugger output is
// dropped (error texts still reach stderr). A run that repeats a line each frame cannot fill
// the disk.
constexpr std::size_t kDebugLogLimit = 64u * 1024u * 1024u;
// Tests lower the limit; 0 restores kDebugLogLimit.
void setDebugLogLimitForTest(std::size_t bytes);

} // namespace platform
