/*
 * Position keys interpolated linearly: key lookup goes through pickKeys, record reading through
 * importRecord and thinning through thinKeys.
 */
#include "scene/nodes/OnePositionInterPolator.h"

#include "core/Debug.h"

Vector OnePositionInterPolator::evaluate(float t)
{
    Blend blend;
    // When pickKeys finds no pair, the value it left in held is returned unchanged.
    if (!pickKeys(t, Vector(0.0f, 0.0f, 0.0f), blend))
        return blend.held;
    const Vector& a = *blend.a;
    const Vector& b = *blend.b;
    const double w = blend.weight;
    // Blended in double. Example: a (0, 0, 0), b (2, 4, 6) and weight 0.25 give (0.5, 1, 1.5).
    return Vector(float(a.x + (b.x - a.x) * w), float(a.y + (b.y - a.y) * w), float(a.z + (b.z - a.z) * w));
}

void OnePositionInterPolator::import(wFile* file)
{
    importRecord(file, VALUE_RECORD_SIZE, "OnePositionInterPolator::import");
}

void OnePositionInterPolator::removeUnusedKeys()
{
    // With no values there is nothing to thin, and nothing is logged.
    if (keyValues.getSize() == 0)
        return;
    const int removed = thinKeys(0.0002f);
    debugOutput(String("Removed:") + removed + " unused position keys");
}
