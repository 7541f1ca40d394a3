/*
 * Writes and reads a ViewPort as six 4-byte floats, both sides walking the same field order.
 */
#include "core/ViewPort.h"

#include "core/wFile.h"

void ViewPort::serialize(wFile* file)
{
    const float values[6] = {x, y, width, height, minZ, maxZ};
    for (const float& v : values)
        file->write(&v, 4);
}

void ViewPort::import(wFile* file)
{
    float* values[6] = {&x, &y, &width, &height, &minZ, &maxZ};
    for (float* v : values)
        file->read(v, 4);
}
