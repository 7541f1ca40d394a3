#pragma once

// Diagnostics of the whole engine. A debug line names the class and operation, then
// " - " and the message; every text is followed by a separate line break. Nothing goes
// to a log file: the platform's debugger output (stderr, or a test's sink) is the only sink.

class String;

// Writes text, then a separate "\n".
void debugOutput(const char* text);
void debugOutput(const String& text);

// Writes "where - message", then a separate "\n".
void debugLine(const char* where, const char* message);
void debugLine(const char* where, const String& message);

// The engine's fatal path: the text goes to the debug output, a message box shows it as
// text and caption, and the quit message is posted. The caller carries on; the main loop
// ends at its next message pass.
void fatalError(const char* text);
void fatalError(const String& text);

// A start-up warning: a box captioned "VuvovAvuvodu" with the exclamation icon; no quit.
void warningBox(const char* text);
