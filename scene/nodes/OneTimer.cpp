/*
 * Computes a timer's cycle fraction from the scene time, and stores or restores its name, loop
 * flag and cycle length.
 */
#include "scene/nodes/OneTimer.h"

#include "core/MathHelpers.h"
#include "scene/mesh/RecordIO.h"

float OneTimer::getFraction()
{
    if (!active)
        return lastFraction;
    // Example: started at 2.0, now 5.0, interval 2 gives f = 1.5; looping turns it into 0.5,
    // otherwise it is held at 0.9999999.
    float f = float(now - startTime) / cycleInterval;
    if (loop)
        f = mathFrac(f);
    else if (f >= 1.0f)
        f = 0.9999999f;
    // Kept so that an inactive timer keeps reporting where it stopped.
    lastFraction = f;
    return f;
}

void OneTimer::serialize(wFile* file)
{
    name.serialize(file);
    recordIO::writeFlag(file, loop);
    recordIO::writeFloat(file, cycleInterval);
}

void OneTimer::import(wFile* file)
{
    name.import(file);
    loop = recordIO::readFlag(file);
    cycleInterval = recordIO::readFloat(file);
}
