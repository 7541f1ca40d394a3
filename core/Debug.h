#pragma once

// Diagnostics of the whole engine. A debug line names the class and operation, then
// " - " and the message; every text is followed by a separate line break. The program sends
// the debugger output to its log file (openProgramLog); warnings (about the user's files and
// at start-up) and fatal texts reach stderr as well, since a user reads those.

class String;

// Writes text, then a separate "\n".
void debugOutput(const char* text);
void debugOutput(const String& text);

// Writes "where - message", then a separate "\n".
void debugLine(const char* where, const char* message);
void debugLine(const char* where, const String& message);

// The engine's fatal path: the text goes to the debug output and stderr, a message box shows
// it as text and caption, and the quit message is posted. The caller carries on; the main
// loop ends at its next message pass. Any thread may report one.
void fatalError(const char* text);
void fatalError(const String& text);
// Fatal errors reported since the process started, and the text of the last one that
// reached stderr (within a run its first): the entry point's exit status says whether its
// run had one, its end line which.
int fatalErrorCount();
String lastFatalError();
// Between these (the entry point's run) only the first fatal error reaches stderr: those
// that follow while the run winds down mostly follow from it (a missing folder's every
// file) and stay in the debug output.
void beginFatalErrorRun();
void endFatalErrorRun();

// A warning about a file the user wrote or named (the configuration, a script, a scene, a
// text, a recording): one line in the log and on stderr, so that it is read without opening
// the log; no box, no quit. The engine's own chatter (debugOutput, debugLine) stays in the log.
void userFileWarning(const char* text);
void userFileWarning(const String& text);
// "where - message", as debugLine writes it.
void userFileWarning(const char* where, const String& message);

// A warning about the machine the program runs on (no sound device, no MIDI system), which
// the user must read as well: one line in the log and on stderr, no box, no quit. The
// libraries' own words about it stay in the log.
void userWarning(const char* text);
void userWarning(const String& text);

// A start-up warning: a box captioned "VuvovAvuvodu" with the exclamation icon, the text on
// stderr too; no quit.
void warningBox(const char* text);

// Text as a user reads it within one line: a control character as \n, \t, \r or \xNN.
String visibleText(const String& text);
// Text of more than most bytes as its start and its end around "...", for a value a report
// shows in one line (a UTF-8 letter is never cut); shorter text as it is.
String shortenedText(const String& text, int most);

// The program's log file, path, from now on (see platform::openDebugLog); echo copies the
// debugger output to stderr. When the file cannot be made one warning says so and the
// debugger output is not kept (echo still copies it to stderr).
void openProgramLog(const String& path, bool echo);
