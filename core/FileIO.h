#pragma once

#include "core/String.h"

#include <cstdio>

// Globals and free functions of the file layer: the base directory, the container flags,
// path categories and the platform side of opening a file.

// The executable's directory with a trailing separator; fixed by initFileIO.
extern String baseDirectory;
// Whether files missing on disk are served from the container, and whether every file
// read is recorded for a container being generated.
extern bool useContainer;
extern bool generateContainer;

// Checks the compression library, fixes the base directory and raises both container flags.
void initFileIO();

// Directory of the running executable (from /proc/self/exe) with the build-type
// folder removed: ".../Release/demo" -> ".../".
String executableDirectory();
// Removes the first "Debug/" and then the first "Release/" folder of a directory.
String removeBuildTypeFolder(const String& directory);

// name + "." + extension in the directory the category maps to. "main" is the base
// directory; the others come from the configuration ("qvn" objectPath, "demo" demoPath,
// "level" levelPath, "misc" miscPath, "music" musicPath, "textures" texturePath,
// "vrml" vrmlPath). A configured directory that is not absolute is appended to the base
// directory without a separator; an unknown category is the base directory.
String makePath(const String& name, const String& extension, const String& category, bool* exists = nullptr);

// For a report of a file makePath did not find: "file not found:NAME, looked for as PATH
// (texturePath \"data/textures/\")": the key the category's folder comes from, with its
// value, since a slip in that value is the commonest cause. No key for "main". An empty NAME
// that a key of demo.cfg gave ("no file name: skyBoxFileName is not set in demo.cfg") names
// that key instead. Where something the program cannot read stands at PATH, that is said
// instead: "PATH is a folder, not a file", "PATH cannot be read (Permission denied)".
String fileNotFoundText(const String& name, const String& path, const String& category);

// Why path does not open as a data file, to follow its name in a report: "does not exist",
// "is a folder, not a file", "cannot be read (Permission denied)"; empty when it opens.
// kFileAbsent is the cause when nothing stands there.
constexpr const char* kFileAbsent = "does not exist";
String unreadableCause(const String& path);

// Why no file can stand at path for the length of its names, to follow it in a report: "the
// name aaa...aaa00001.jpg has 100009 bytes, more than the 255 its file system takes
// (NAME_MAX)" (or "the folder name ..."), each name held to the limit of the file system of
// the nearest folder that exists, or "the path has 4410 bytes, more than the 4095 the system
// takes (PATH_MAX)"; empty when every name fits (whether the folders exist is not asked).
String pathLengthCause(const String& path);

// A second directory for a category, for files its configured directory lacks: makePath
// gives the file there when only there it exists. Set when the command line points vrmlPath
// or objectPath at a scene's own folder, so that the data set's scenes stay reachable. An
// empty directory removes it; a relative one is below the base directory.
void setFallbackDirectory(const String& category, const String& directory);

// True when the file opens for reading on disk or the container holds it with data.
bool fileExists(const String& path);

// Absolute: a leading separator or a drive letter ("C:").
bool isAbsolutePath(const char* path);
// "\" becomes "/": configured directories and stored names use either.
String normalizeSeparators(const String& path);

// Opens a file through the runtime library with the separators normalised. When the exact
// path does not exist, each missing component is matched case-insensitively within its
// directory: the resource managers lower-case names, Linux file systems do not.
std::FILE* openFileStream(const String& path, const char* mode);
// The path openFileStream would use for an existing file (or the normalised path).
String resolveFilePath(const String& path);
// The last component of a path ("texte.txt" of ".../misc/texte.txt"): how the reports of a
// file the user writes name it, as demo.cfg's do.
String fileNameOf(const String& path);

// Makes the missing folders of folder, which must lie below base (after separators are
// normalised; no ".." step): a folder elsewhere is never made. True when folder exists
// afterwards.
bool createFolderWithin(const String& folder, const String& base);
// The current working directory and the user's home directory, each with a trailing
// separator; empty when unknown.
String currentDirectory();
String homeDirectory();

// Every wFile::open for reading calls updateLoadingScreenOrEndAtAStop first: a point where a
// stop is heard (platform::checkForStop: while the program starts, the process may end inside
// this call), and the loading screen's redraw, which it installs here (whose message pump is
// such a point too). Nothing more happens while no hook is set.
using FileOpenHook = void (*)();
FileOpenHook setFileOpenHook(FileOpenHook hook);
void updateLoadingScreenOrEndAtAStop();
