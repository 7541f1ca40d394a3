/*
 * Tells whether two morph key stores hold the same keys and positions, up to a tolerance of 1e-7.
 */
#include "scene/OneCoordInterPolatorKeyValueSource.h"

#include <cmath>

bool OneCoordInterPolatorKeyValueSource::equals(const OneCoordInterPolatorKeyValueSource& other) const
{
    if (keys.getSize() != other.keys.getSize() || keyValues.getSize() != other.keyValues.getSize())
        return false;
    // Written as "not within tolerance", so a NaN difference also counts as unequal.
    for (int i = 0; i < keys.getSize(); ++i)
        if (!(std::fabs(keys[i] - other.keys[i]) <= 1e-7f))
            return false;
    for (int i = 0; i < keyValues.getSize(); ++i)
        if (!((keyValues[i] - other.keyValues[i]).length() <= 1e-7f))
            return false;
    return true;
}
