#include "scene/OnePositionInterPolator.h"

Vector OnePositionInterPolator::evaluate(float t)
{
    const KeySegment segment = locate(t);
    const int n = usableKeyCount();
    if (n == 0)
        return Vector(0.0f, 0.0f, 0.0f);
    if (!segment.found)
        return keyValues[n - 1];
    const Vector& a = keyValues[segment.first];
    const Vector& b = keyValues[segment.second];
    const double w = segment.weight;
    return Vector(float(a.x + (b.x - a.x) * w), float(a.y + (b.y - a.y) * w), float(a.z + (b.z - a.z) * w));
}

void OnePositionInterPolator::import(wFile* file)
{
    importRecord(file, VALUE_RECORD_SIZE, "OnePositionInterPolator::import");
}
