/*
 * Turns the program's arguments into a run request and its one command-line path into
 * configuration. readArguments sorts argv into a run, a usage request or a refusal, joining the
 * path arguments into one text. commandLinePath trims that text and strips one pair of quotes, and
 * every other function starts from its result. commandLineProblem checks the path on disk and by
 * extension. applyCommandLine writes loadedObject and the scene's folder key. The keeping variant
 * clears the file layer's fallbacks first, then hands each folder key that applyCommandLine
 * changed its earlier text as the fallback.
 */
#include "app/CommandLine.h"

#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/String.h"

#include <cstring>
#include <string>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void trim(std::string& text)
{
    std::size_t first = 0;
    while (first < text.size() && isBlank(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && isBlank(text[last - 1]))
        --last;
    // For an all-blank text, first reaches the end and last stops at first, so the result is
    // empty.
    text = text.substr(first, last - first);
}

// The key's text value, or "" when the configuration has none (read without a report).
String textOf(const IniFile& config, const char* key)
{
    // The first entry with the name decides; an entry of another type gives an empty text, just as
    // an absent key does.
    for (int i = 0; i < config.getEntryCount(); ++i)
        if (config.getEntry(i).name == key)
            return config.getEntry(i).type == IniFileEntry::TypeString ? config.getEntry(i).stringValue : String();
    return String();
}

} // namespace

String commandLinePath(const char* commandLine)
{
    std::string path = commandLine ? commandLine : "";
    trim(path);
    // A path with blanks arrives quoted; the quotes are no part of the name.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
        path = path.substr(1, path.size() - 2);
        trim(path);
    }
    return String(path.c_str());
}

void applyCommandLine(const char* commandLine, IniFile& config)
{
    const std::string path = commandLinePath(commandLine).getCString();
    if (path.empty())
        return;

    const std::size_t separator = path.find_last_of("/\\");
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const std::string fileName = path.substr(nameStart);
    // Up to the last dot: "room.v2.wrl" is the scene room.v2, its cache room.v2.qvn.
    config.setString("loadedObject", String(path.c_str()).getBaseName());

    const std::size_t dot = fileName.rfind('.');
    // A name without a dot still sets loadedObject but leaves both folder keys alone.
    if (dot == std::string::npos)
        return;
    const String extension = String(fileName.substr(dot + 1).c_str()).toLower();
    // The file layer puts the program's folder in front of a relative directory; a path
    // typed in a shell means the current folder.
    String directory(path.substr(0, nameStart).c_str());
    if (!isAbsolutePath(path.c_str()))
        directory = currentDirectory() + directory;
    // Only these two extensions set a folder key; the extension is lower-cased first, so ROOM.WRL
    // counts as wrl.
    if (extension == "qvn")
        config.setString("objectPath", directory);
    else if (extension == "wrl")
        config.setString("vrmlPath", directory);
}

void applyCommandLineKeepingDataFolders(const char* commandLine, IniFile& config)
{
    static const char* const categories[][2] = {{"vrml", "vrmlPath"}, {"qvn", "objectPath"}};
    String before[2];
    for (int i = 0; i < 2; ++i) {
        // Every fallback is cleared before the comparison, so a category the command line leaves
        // unchanged ends with none.
        setFallbackDirectory(categories[i][0], String());
        before[i] = textOf(config, categories[i][1]);
    }
    applyCommandLine(commandLine, config);
    // A folder key whose text changed gets its earlier text as fallback, empty when it had none.
    for (int i = 0; i < 2; ++i)
        if (!(textOf(config, categories[i][1]) == before[i]))
            setFallbackDirectory(categories[i][0], before[i]);
}

namespace {

// The extension after the last dot of the file name, lower case; empty without one.
std::string extensionOf(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder: dir.v1/scene has no extension.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return std::string();
    return String(path.substr(dot + 1).c_str()).toLower().getCString();
}

} // namespace

String commandLineProblem(const char* commandLine)
{
    const String path = commandLinePath(commandLine);
    if (path.isEmpty())
        return String();
    const String at = String("command line: ") + path + " ";
    const String cause = unreadableCause(path);
    // The cause is matched word for word, so a folder gets this wording instead of the file
    // layer's own.
    if (cause == "is a folder, not a file")
        return at + "is a folder, not a scene file (.wrl or .qvn)";
    if (!cause.isEmpty())
        return at + cause;
    const std::string extension = extensionOf(path.getCString());
    // These are refused by name alone; the file itself was readable.
    if (extension == "wrz" || extension == "gz")
        return at + "is compressed under a name the program does not read; name it .wrl, which is read "
                    "compressed too";
    if (extension != "wrl" && extension != "qvn")
        return at + "is not a scene file: the program shows a VRML 97 scene (.wrl) or a scene cache (.qvn)";
    return String();
}

const char* commandLineUsage()
{
    return "usage: demo [SCENE]\n"
           "Runs the mode that demo.cfg beside the program names. SCENE, a VRML 97 file (.wrl, also\n"
           "gzip-compressed) or a scene cache (.qvn), takes the place of loadedObject in the modes that\n"
           "show that scene. Warnings and errors go to stderr and demo.log beside the program;\n"
           "DEMO_VERBOSE=1 copies the rest of demo.log to stderr too.\n";
}

CommandLineRequest readArguments(int count, const char* const* arguments)
{
    CommandLineRequest request;
    std::string paths;
    int pathCount = 0;
    for (int i = 0; i < count; ++i) {
        const char* argument = arguments[i];
        // Arguments are read in order and the first decision returns, so an option before --help
        // is refused rather than answered with the usage.
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            request.action = CommandLineRequest::Usage;
            return request;
        }
        // A lone "-" is taken as a path, since its second character is the terminator.
        if (argument[0] == '-' && argument[1] != 0) {
            request.action = CommandLineRequest::Refuse;
            request.text = std::string("command line: ") + argument + " is no option (demo --help says what is)";
            return request;
        }
        paths += (pathCount > 0 ? " " : "") + std::string(argument);
        ++pathCount;
    }
    // Two arguments, my and scene.wrl, give "2 paths given (my scene.wrl)".
    if (pathCount > 1) {
        // The shell parted a path with blanks, or two scenes were named.
        request.action = CommandLineRequest::Refuse;
        request.text = "command line: " + std::to_string(pathCount) + " paths given (" + paths +
                       "); the program shows one scene (a path with blanks goes in quotation marks)";
        return request;
    }
    request.text = paths;
    // "$SCENE" of a variable never set: the user meant a scene and gets the configured run.
    if (pathCount == 1 && commandLinePath(paths.c_str()).isEmpty())
        request.note = "command line: an empty path (\"" + paths + "\") names no scene; the run goes on as without one";
    return request;
}
