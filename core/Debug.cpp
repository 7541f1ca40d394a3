#include "core/Debug.h"

#include "core/String.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/Utf8Cut.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::atomic<int> fatalErrors{0};
// The count at the start of the run, -1 outside one.
std::atomic<int> runStart{-1};
std::mutex lastFatalMutex;
std::string lastFatalText;

// A text the user must read: the debug output and stderr, each with its own line break.
void errorOutput(const char* text)
{
    platform::outputErrorString(text);
    platform::outputErrorString("\n");
}

// A control character as a user can read it: \n, \t, \r or \xNN.
void appendVisible(std::string& text, unsigned char c)
{
    if (c == '\n') {
        text += "\\n";
    } else if (c == '\t') {
        text += "\\t";
    } else if (c == '\r') {
        text += "\\r";
    } else {
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", unsigned(c));
        text += code;
    }
}

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// The length of the UTF-8 sequence at text, or 0 when none starts there.
int utf8Length(const unsigned char* text)
{
    const int length = text[0] >= 0xF0 && text[0] <= 0xF4 ? 4 : text[0] >= 0xE0 ? 3 : text[0] >= 0xC2 ? 2 : 0;
    if (length == 0 || text[0] > 0xF4)
        return 0;
    for (int i = 1; i < length; ++i)
        if ((text[i] & 0xC0) != 0x80)
            return 0;
    return length;
}

// A text the terminal shows as one line: each line break becomes a blank, trailing ones go.
// Other control characters and bytes that are no UTF-8 are written as \xNN: a name read from
// a binary file must not reach the terminal as its bytes.
std::string oneLine(const char* text)
{
    std::string line;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (*c == '\n' || *c == '\r') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else if (*c == '\t') {
            line += ' ';
        } else if (isControl(*c)) {
            appendVisible(line, *c);
        } else if (*c < 0x80) {
            line += char(*c);
        } else if (const int length = utf8Length(c)) {
            line.append(reinterpret_cast<const char*>(c), std::size_t(length));
            c += length - 1;
        } else {
            appendVisible(line, *c);
        }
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
    // The first of a run is the cause the user reads; those that follow while the run winds
    // down mostly follow from it.
    const int run = runStart.load();
    if (run >= 0 && fatalErrors.load() > run) {
        debugOutput(shown);
    } else {
        {
            std::lock_guard<std::mutex> lock(lastFatalMutex);
            lastFatalText = shown;
        }
        errorOutput(shown);
    }
    ++fatalErrors;
    platform::messageBox(shown, shown, platform::MB_OK);
    platform::postQuitMessage(0);
}

void beginFatalErrorRun()
{
    runStart = fatalErrors.load();
}

void endFatalErrorRun()
{
    runStart = -1;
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

String visibleText(const String& text)
{
    std::string shown;
    for (int i = 0; i < text.getLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text.getCString()[i]);
        if (isControl(c))
            appendVisible(shown, c);
        else
            shown += char(c);
    }
    return String(shown.c_str());
}

String shortenedText(const String& text, int most)
{
    const std::string whole(text.getCString(), static_cast<std::size_t>(text.getLength()));
    if (most < 4 || whole.size() <= std::size_t(most))
        return text;
    const std::size_t kept = std::size_t(most) - 3; // "..." takes the rest
    // A letter the cuts would split is left out whole.
    const std::size_t head = platform::utf8CutBefore(whole.data(), whole.size(), kept - kept / 3);
    const std::size_t tail = platform::utf8CutAfter(whole.data(), whole.size(), whole.size() - kept / 3);
    return String((whole.substr(0, head) + "..." + whole.substr(tail)).c_str());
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
    // One line for the cause: the engine's own lines are not kept (DEMO_VERBOSE shows them),
    // warnings and errors still come here.
    const std::string text = "Debug::openProgramLog - cannot write " + std::string(path.getCString()) + " (" +
                             std::strerror(error) + "); the debug output is not kept" +
                             (echo ? "" : " (DEMO_VERBOSE=1 shows it on stderr)");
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
