#pragma once

class IniFile;
class String;

// The whole command-line text is one path (blanks and one pair of surrounding quotes
// removed). Its base name (after the last "/" or "\", up to the first ".") becomes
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
