#include "remix/ASCommand.h"

String ASCommand::linePrefix() const
{
    return line > 0 ? String("line ") + line + ": " : String();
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
