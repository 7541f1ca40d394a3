#include "scene/OneRotationInterPolator.h"

Quaternion OneRotationInterPolator::evaluate(float t)
{
    const KeySegment segment = locate(t);
    const int n = usableKeyCount();
    if (n == 0)
        return Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
    if (!segment.found)
        return keyValues[n - 1];
    const Quaternion& a = keyValues[segment.first];
    const Quaternion& b = keyValues[segment.second];
    const double w = segment.weight;
    Vector axis(float(a.x + (b.x - a.x) * w), float(a.y + (b.y - a.y) * w), float(a.z + (b.z - a.z) * w));
    axis.normalize();
    return Quaternion(axis.x, axis.y, axis.z, float(a.w + (b.w - a.w) * w));
}

void OneRotationInterPolator::import(wFile* file)
{
    importRecord(file, VALUE_RECORD_SIZE, "OneRotationInterPolator::import");
}
