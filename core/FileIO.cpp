/*
 * Resolves and opens the engine's data files on a POSIX system. Backslashes are turned into
 * slashes, and a path not found as spelt is matched component by component without regard to case.
 * makePath builds a path from a category's configured directory, with relative directories placed
 * under the base directory set by initFileIO, and it can fall back to a second directory.
 * fileExists also asks the container. The remaining helpers turn a failed open into a readable
 * cause, create folders below a base, and run the hook called at each file open.
 */
#include "core/FileIO.h"

#include "core/Debug.h"
#include "core/IniFile.h"
#include "core/wContainer.h"
#include "platform/os/StopSignals.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <limits.h>
#include <map>
#include <pwd.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

// Set by initFileIO to the executable's directory; makePath joins it to relative directories by
// plain concatenation.
String baseDirectory;
bool useContainer = false;
bool generateContainer = false;

namespace {

// Called by updateLoadingScreenOrEndAtAStop at each file open when set; setFileOpenHook replaces
// it.
FileOpenHook fileOpenHook = nullptr;

// How much of a name too long a report shows.
constexpr int kShownNameBytes = 60;

// Category (lower case) -> its fallback directory.
std::map<std::string, std::string> fallbackDirectories;

const char* categoryKey(const String& category)
{
    // Maps a lower-case category to the demoConfig key naming its directory; any other category
    // gives null.
    static const char* const table[][2] = {
        {"qvn", "objectPath"},   {"demo", "demoPath"},         {"level", "levelPath"}, {"misc", "miscPath"},
        {"music", "musicPath"}, {"textures", "texturePath"}, {"vrml", "vrmlPath"},
    };
    for (const auto& row : table) {
        if (category == row[0])
            return row[1];
    }
    return nullptr;
}

bool pathExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Walks the path component by component; a component missing as spelt is looked up
// case-insensitively in its directory. What cannot be matched is kept as given.
std::string matchCaseInsensitive(const std::string& path)
{
    // A path that exists as given needs no directory scans.
    if (path.empty() || pathExists(path))
        return path;
    std::string result;
    std::size_t start = 0;
    // An absolute path keeps its leading slash so that matching starts at the root; a relative one
    // starts in the current directory.
    if (path[0] == '/') {
        result = "/";
        start = 1;
    }
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string component = path.substr(start, end - start);
        bool last = end == path.size();
        if (!component.empty()) {
            std::string candidate = result + component;
            // '.' and '..', and components that exist as spelt, are kept unchanged.
            if (component != "." && component != ".." && !pathExists(candidate)) {
                DIR* dir = ::opendir(result.empty() ? "." : result.c_str());
                bool found = false;
                if (dir) {
                    while (dirent* entry = ::readdir(dir)) {
                        // The first case-insensitive match wins; with entries that differ only in
                        // case, readdir's order decides.
                        if (::strcasecmp(entry->d_name, component.c_str()) == 0) {
                            candidate = result + entry->d_name;
                            found = true;
                            break;
                        }
                    }
                    ::closedir(dir);
                }
                // The rest of the path is kept as given. For example, "DATA/x/y" with "data"
                // present but no "x" in it gives "data/x/y".
                if (!found)
                    return result + path.substr(start);
            }
            result = candidate;
        }
        if (last)
            break;
        result += '/';
        start = end + 1;
    }
    return result;
}

std::FILE* openRegular(const std::string& path, const char* mode)
{
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (file && mode[0] == 'r') {
        // A directory opens for reading on Linux; it is not a data file.
        struct stat info;
        // A failing fstat rejects the stream too, so only a confirmed non-directory is returned.
        if (::fstat(::fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
            std::fclose(file);
            return nullptr;
        }
    }
    return file;
}

void removeFirst(std::string& text, const std::string& part)
{
    // For "/game/Debug/bin" and "/Debug/", the erase drops "Debug/" and leaves "/game/bin".
    std::size_t at = text.find(part);
    if (at != std::string::npos)
        text.erase(at + 1, part.size() - 1); // keep the separator in front of the folder
}

} // namespace

bool isAbsolutePath(const char* path)
{
    if (!path || !path[0])
        return false;
    if (path[0] == '/' || path[0] == '\\')
        return true;
    // A ':' as second character counts as absolute, as in a drive-letter path. A one-character
    // path has its terminator there, never ':'.
    return path[1] == ':';
}

String normalizeSeparators(const String& path)
{
    std::string text(path.getCString(), static_cast<std::size_t>(path.getLength()));
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    return String(text.c_str());
}

String resolveFilePath(const String& path)
{
    return String(matchCaseInsensitive(normalizeSeparators(path).getCString()).c_str());
}

String fileNameOf(const String& path)
{
    const std::string whole = normalizeSeparators(path).getCString();
    const std::size_t slash = whole.find_last_of('/');
    // With no slash the whole path is the name; a path ending in a slash gives an empty name.
    return String(slash == std::string::npos ? whole.c_str() : whole.c_str() + slash + 1);
}

std::FILE* openFileStream(const String& path, const char* mode)
{
    std::string native = normalizeSeparators(path).getCString();
    if (native.empty())
        return nullptr;
    // The path as spelt is tried first, and the case-insensitive match only when that fails and
    // differs, so a correctly spelt name costs no directory scan.
    std::FILE* file = openRegular(native, mode);
    if (!file) {
        std::string matched = matchCaseInsensitive(native);
        if (matched != native)
            file = openRegular(matched, mode);
    }
    return file;
}

String executableDirectory()
{
    char buffer[PATH_MAX + 1];
    // readlink writes no terminator; the PATH_MAX bound leaves room for the one set below. On
    // failure "./" is assumed.
    ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return String("./");
    buffer[n] = 0;
    // Stripping the build-type folder lets a program run from its build tree find the data above
    // it.
    return removeBuildTypeFolder(String(buffer).getPath());
}

String removeBuildTypeFolder(const String& directory)
{
    // Build trees keep the program in a folder per build type; the data lies above it.
    std::string path = normalizeSeparators(directory).getCString();
    // Only the first occurrence of each folder is removed, Debug before Release.
    removeFirst(path, "/Debug/");
    removeFirst(path, "/Release/");
    return String(path.c_str());
}

void initFileIO()
{
    // Only the first characters of the linked and compiled zlib version strings are compared.
    // After a fatal report on a mismatch, the function still goes on.
    if (zlibVersion()[0] != ZLIB_VERSION[0])
        fatalError("initFileIO - inkompatible zLib version");
    baseDirectory = executableDirectory();
    useContainer = true;
    generateContainer = true;
}

String makePath(const String& name, const String& extension, const String& category, bool* exists)
{
    String lowered = category.toLower();
    String directory;
    // "main" is the base directory itself. A category without a key gets an empty directory, which
    // becomes the base directory below.
    if (lowered == "main") {
        directory = baseDirectory;
    } else {
        const char* key = categoryKey(lowered);
        if (key)
            directory = demoConfig.getString(key);
        // A configured absolute directory is used as it is; a relative or empty one is placed
        // under the base directory.
        if (!isAbsolutePath(directory.getCString()))
            directory = baseDirectory + directory;
    }
    String path = directory + name + "." + extension;
    const auto fallback = fallbackDirectories.find(lowered.getCString());
    // The fallback is tried only when the primary file is absent and taken only when the file
    // exists there. Otherwise the primary path is returned, so that reports name it.
    if (fallback != fallbackDirectories.end() && !fileExists(path)) {
        String other(fallback->second.c_str());
        if (!isAbsolutePath(other.getCString()))
            other = baseDirectory + other;
        const String otherPath = other + name + "." + extension;
        if (fileExists(otherPath))
            path = otherPath;
    }
    if (exists)
        *exists = fileExists(path);
    return path;
}

String fileNotFoundText(const String& name, const String& path, const String& category)
{
    // An empty name came from a key that gives none (a demo.cfg cut short): that key is the
    // cause, not a file called ".jpg".
    if (name.isEmpty()) {
        const String unset = demoConfigUnsetFile(path.getExtension());
        if (!unset.isEmpty())
            return String("no file name: ") + unset;
    }
    // Something stands there that is no data file: that is the cause, not its absence.
    const String cause = unreadableCause(path);
    if (!cause.isEmpty() && cause != kFileAbsent)
        return resolveFilePath(path) + " " + cause;
    // With a known category, the text also names its key and the key's value, so a wrong setting
    // shows.
    String text = String("file not found:") + name + ", looked for as " + path;
    if (const char* key = categoryKey(category.toLower()))
        text += String(" (") + key + " \"" + demoConfig.getString(key) + "\")";
    return text;
}

String unreadableCause(const String& path)
{
    const std::string native = resolveFilePath(path).getCString();
    struct stat info;
    // ENOTDIR counts as absence, since a path through a plain file cannot exist.
    if (::stat(native.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? String(kFileAbsent)
                                                   : String("cannot be read (") + std::strerror(errno) + ")";
    if (S_ISDIR(info.st_mode))
        return "is a folder, not a file";
    // Opening tests the permissions that stat does not; an empty result means the file can be
    // read.
    if (std::FILE* file = std::fopen(native.c_str(), "rb")) {
        std::fclose(file);
        return String();
    }
    return String("cannot be read (") + std::strerror(errno) + ")";
}

String pathLengthCause(const String& path)
{
    const std::string whole = normalizeSeparators(path).getCString();
    // The names are checked first: the one too long is the one to shorten.
    long nameMax = ::pathconf(isAbsolutePath(whole.c_str()) ? "/" : ".", _PC_NAME_MAX);
    // The first limit is that of the root or of the current directory. For "a/bb", the loop checks
    // "a" (slash at 1), then "bb" (slash clamped to the size, 4), and ends at start 5.
    for (std::size_t start = 0; start <= whole.size();) {
        const std::size_t slash = std::min(whole.find('/', start), whole.size());
        const std::size_t length = slash - start;
        if (nameMax > 0 && length > std::size_t(nameMax))
            return String(slash < whole.size() ? "the folder name " : "the name ") +
                   shortenedText(whole.substr(start, length).c_str(), kShownNameBytes) +
                   " has " + String(int(length)) + " bytes, more than the " + String(int(nameMax)) +
                   " its file system takes (NAME_MAX)";
        // A folder that exists may be another file system, with a limit of its own.
        if (slash > 0) {
            // The next component gets the limit of the folder just passed. A folder that does not
            // exist makes pathconf give -1, and the previous limit stays.
            const long limit = ::pathconf(whole.substr(0, slash).c_str(), _PC_NAME_MAX);
            if (limit > 0)
                nameMax = limit;
        }
        start = slash + 1;
    }
    // PATH_MAX counts the terminator, so a path of PATH_MAX bytes is already too long.
    if (whole.size() >= std::size_t(PATH_MAX))
        return String("the path has ") + String(int(whole.size())) + " bytes, more than the " +
               String(PATH_MAX - 1) + " the system takes (PATH_MAX)";
    return String();
}

void setFallbackDirectory(const String& category, const String& directory)
{
    const std::string key = category.toLower().getCString();
    // Categories are keyed in lower case, as makePath looks them up; an empty directory removes
    // the fallback.
    if (directory.isEmpty())
        fallbackDirectories.erase(key);
    else
        fallbackDirectories[key] = directory.getCString();
}

bool fileExists(const String& path)
{
    if (std::FILE* file = openFileStream(path, "rb")) {
        std::fclose(file);
        return true;
    }
    // A file absent from disk still exists when the container has an entry for the path as given.
    return demoContainer.findEntry(path) != nullptr;
}

bool createFolderWithin(const String& folder, const String& base)
{
    std::string target = resolveFilePath(folder).getCString();
    std::string root = normalizeSeparators(base).getCString();
    if (root.empty() || target.empty())
        return false;
    // With both sides ending in a slash, the prefix test for base "data" cannot accept
    // "database/".
    if (root.back() != '/')
        root += '/';
    if (target.back() != '/')
        target += '/';
    if (target.compare(0, root.size(), root) != 0)
        return false;
    const std::string below = target.substr(root.size());
    for (std::size_t start = 0; start < below.size();) {
        std::size_t end = below.find('/', start);
        // A ".." anywhere below the base is refused, so the target cannot climb out of it after
        // the prefix test. Since target ends in a slash, find never gives npos here.
        if (below.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    std::string path = root;
    // Each level is made in turn from the base down, and an existing one is accepted; the final
    // stat confirms that the whole target is a folder.
    for (std::size_t start = 0; start < below.size();) {
        const std::size_t end = below.find('/', start);
        path += below.substr(start, end - start + 1);
        start = end + 1;
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info;
    return ::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

String currentDirectory()
{
    char buffer[PATH_MAX + 1];
    // An empty String means the working directory could not be read.
    if (!::getcwd(buffer, sizeof buffer))
        return String();
    std::string path = buffer;
    if (path.back() != '/')
        path += '/';
    return String(path.c_str());
}

String homeDirectory()
{
    std::string path;
    // A set, non-empty HOME wins; otherwise the user's password-database entry is asked.
    if (const char* home = std::getenv("HOME"))
        path = home;
    if (path.empty()) {
        if (const passwd* user = ::getpwuid(::getuid()))
            path = user->pw_dir ? user->pw_dir : "";
    }
    if (path.empty())
        return String();
    if (path.back() != '/')
        path += '/';
    return String(path.c_str());
}

FileOpenHook setFileOpenHook(FileOpenHook hook)
{
    // The previous hook is returned so that a caller can put it back.
    FileOpenHook previous = fileOpenHook;
    fileOpenHook = hook;
    return previous;
}

void updateLoadingScreenOrEndAtAStop()
{
    // Every file opened is a point where a stop is heard, with or without a loading screen.
    platform::checkForStop();
    if (fileOpenHook)
        fileOpenHook();
}
