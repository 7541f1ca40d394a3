#include "core/Debug.h"

#include "core/String.h"

#include "platform/os/DebugOutput.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::atomic<int> fatalErrors{0};
std::mutex lastFatalMutex;
std::string lastFatalText;

// A text the user must read: the debug output and stderr, each with its own line break.
void errorOutput(const char* text)
{
    platform::outputErrorString(text);
    platform::outputErrorString("\n");
}

// A text the terminal shows as one line: each line break becomes a blank, trailing ones go.
std::string oneLine(const char* text)
{
    std::string line;
    for (const char* c = text; *c; ++c) {
        if (*c != '\n' && *c != '\r')
            line += *c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

} // namespace

void debugOutput(const char* text)
{
    platform::outputDebugString(text ? text : "");
    platform::outputDebugString("\n");
}

void debugLine(const char* where, const char* message)
{
    std::string line = std::string(where ? where : "") + " - " + (message ? message : "");
    debugOutput(line.c_str());
}

void fatalError(const char* text)
{
    // One line on the terminal and in the log, whatever breaks the caller's text holds.
    const std::string line = oneLine(text ? text : "");
    const char* shown = line.c_str();
    {
        std::lock_guard<std::mutex> lock(lastFatalMutex);
        lastFatalText = shown;
    }
    ++fatalErrors;
    errorOutput(shown);
    platform::messageBox(shown, shown, platform::MB_OK);
    platform::postQuitMessage(0);
}

int fatalErrorCount()
{
    return fatalErrors.load();
}

String lastFatalError()
{
    std::lock_guard<std::mutex> lock(lastFatalMutex);
    return String(lastFatalText.c_str());
}

void userWarning(const char* text)
{
    errorOutput(oneLine(text ? text : "").c_str());
}

void userWarning(const String& text)
{
    userWarning(text.getCString());
}

void userFileWarning(const char* text)
{
    userWarning(text);
}

void userFileWarning(const String& text)
{
    userFileWarning(text.getCString());
}

void userFileWarning(const char* where, const String& message)
{
    userFileWarning((String(where ? where : "") + " - " + message).getCString());
}

void warningBox(const char* text)
{
    errorOutput(text ? text : "");
    platform::messageBox(text ? text : "", "VuvovAvuvodu", platform::MB_OK | platform::MB_ICONWARNING);
}

void openProgramLog(const String& path, bool echo)
{
    if (platform::openDebugLog(path.getCString(), echo))
        return;
    const int error = errno;
    const std::string text = "Debug::openProgramLog - cannot write " + std::string(path.getCString()) + " (" +
                             std::strerror(error) + "); the debug output goes to stderr";
    errorOutput(text.c_str());
}

void debugOutput(const String& text)
{
    debugOutput(text.getCString());
}

void debugLine(const char* where, const String& message)
{
    debugLine(where, message.getCString());
}

void fatalError(const String& text)
{
    fatalError(text.getCString());
}
