#pragma once

#include <string>

class IniFile;
class String;

// The whole command-line text is one path (blanks and one pair of surrounding quotes
// removed). Its base name (after the last "/" or "\", up to the last "." after it) becomes
// loadedObject; a "qvn" file's directory (up to and including the last separator) becomes
// objectPath, a "wrl" file's vrmlPath; a relative path is taken from the current folder.
// An empty command line changes nothing.
void applyCommandLine(const char* commandLine, IniFile& config);

// applyCommandLine for the program's start: a category it points elsewhere keeps the
// directory configured before as its fallback in the file layer (setFallbackDirectory), so
// the scenes of the data set that the modes load stay reachable. Fallbacks of an earlier run
// are dropped first.
void applyCommandLineKeepingDataFolders(const char* commandLine, IniFile& config);

// The path the command line names: blanks around it and one pair of quotes removed.
String commandLinePath(const char* commandLine);

// Why the command line's path cannot be the scene to show, as one line ("command line: PATH
// is a folder, not a scene file (.wrl or .qvn)"): a path that does not open as a file, one
// of another kind, a compressed one the name does not call .wrl. Empty for a readable .wrl
// or .qvn file and for an empty command line.
String commandLineProblem(const char* commandLine);

// What the program's arguments (argv without the program) ask for.
struct CommandLineRequest {
    enum Action { Run, Usage, Refuse };
    Action action = Run;
    // Run: the arguments as the one text WinMain takes. Refuse: the line that says why.
    std::string text;
    // Run: a line to say first, about a path given that names nothing (empty, or blanks):
    // the run goes on as without one.
    std::string note;
};
CommandLineRequest readArguments(int count, const char* const* arguments);

// What --help prints.
const char* commandLineUsage();
