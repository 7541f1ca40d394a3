/*
 * Defines the program's one EngineContext and its fader accessors, which grow on write and read
 * 0.0 outside the array.
 */
#include "render/EngineContext.h"

EngineContext engineContext;

void EngineContext::setFader(int index, float value)
{
    if (index < 0)
        return;
    if (index >= faders.getSize())
        faders.setSize(index + 1);
    faders[index] = value;
}

float EngineContext::getFader(int index) const
{
    if (index < 0 || index >= faders.getSize())
        return 0.0f;
    return faders[index];
}
