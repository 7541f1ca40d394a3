/*
 * Evaluates a rotation interpolator at time t from the two keys pickKeys chooses.
 */
#include "scene/OneRotationInterPolator.h"

Quaternion OneRotationInterPolator::evaluate(float t)
{
    Blend blend;
    if (!pickKeys(t, Quaternion(0.0f, 0.0f, 0.0f, 0.0f), blend))
        return blend.held;
    const Quaternion& a = *blend.a;
    const Quaternion& b = *blend.b;
    const double w = blend.weight;
    Vector axis(float(a.x + (b.x - a.x) * w), float(a.y + (b.y - a.y) * w), float(a.z + (b.z - a.z) * w));
    // The axis is blended linearly, then normalized: halfway from (1,0,0) to (0,1,0) gives
    // (0.5,0.5,0), about (0.707,0.707,0); w is blended linearly.
    axis.normalize();
    return Quaternion(axis.x, axis.y, axis.z, float(a.w + (b.w - a.w) * w));
}

void OneRotationInterPolator::import(wFile* file)
{
    importRecord(file, VALUE_RECORD_SIZE, "OneRotationInterPolator::import");
}
