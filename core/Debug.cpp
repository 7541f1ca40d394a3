#include "core/Debug.h"

#include "core/String.h"

#include "platform/os/DebugOutput.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"

#include <string>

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
    const char* shown = text ? text : "";
    debugOutput(shown);
    platform::messageBox(shown, shown, platform::MB_OK);
    platform::postQuitMessage(0);
}

void warningBox(const char* text)
{
    platform::messageBox(text ? text : "", "VuvovAvuvodu", platform::MB_OK | platform::MB_ICONWARNING);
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
