#include "remix/ASCommand.h"

ASCommand::~ASCommand()
{
    name = "destructed";
    start = -2.0f;
    duration = -2.0f;
    nameIndex = -2;
    position = -2;
    params = nullptr;
    immediate = false;
}
