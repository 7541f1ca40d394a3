/*
 * Builds a command's report prefix from its script name and line, and marks a destroyed command
 * with sentinel values.
 */
#include "remix/ASCommand.h"

String ASCommand::linePrefix() const
{
    if (line <= 0)
        return String();
    return (script.isEmpty() ? String() : script + " ") + "line " + line + ": ";
}

ASCommand::~ASCommand()
{
    name = "destructed";
    start = -2.0f;
    duration = -2.0f;
    nameIndex = -2;
    position = -2;
    line = -2;
    params = nullptr;
    immediate = false;
}
