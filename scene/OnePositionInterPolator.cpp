/*
 * Evaluates a position interpolator at time t by linear blending between the two keys pickKeys
 * chooses.
 */
#include "scene/OnePositionInterPolator.h"

Vector OnePositionInterPolator::evaluate(float t)
{
    Blend blend;
    // When pickKeys gives no pair to blend, its held value is returned as is.
    if (!pickKeys(t, Vector(0.0f, 0.0f, 0.0f), blend))
        return blend.held;
    const Vector& a = *blend.a;
    const Vector& b = *blend.b;
    const double w = blend.weight;
    return Vector(float(a.x + (b.x - a.x) * w), float(a.y + (b.y - a.y) * w), float(a.z + (b.z - a.z) * w));
}

void OnePositionInterPolator::import(wFile* file)
{
    importRecord(file, VALUE_RECORD_SIZE, "OnePositionInterPolator::import");
}
