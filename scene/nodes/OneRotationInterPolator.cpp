#include "scene/nodes/OneRotationInterPolator.h"

#include "core/Debug.h"

Quaternion OneRotationInterPolator::evaluate(float t)
{
    Blend blend;
    if (!pickKeys(t, Quaternion(0.0f, 0.0f, 0.0f, 0.0f), blend))
        return blend.held;
    const Quaternion& a = *blend.a;
    const Quaternion& b = *blend.b;
    const double w = blend.weight;
    Vector axis(float(a.x + (b.x - a.x) * w), float(a.y + (b.y - a.y) * w), float(a.z + (b.z - a.z) * w));
    axis.normalize();
    return Quaternion(axis.x, axis.y, axis.z, float(a.w + (b.w - a.w) * w));
}

void OneRotationInterPolator::import(wFile* file)
{
    importRecord(file, VALUE_RECORD_SIZE, "OneRotationInterPolator::import");
}

void OneRotationInterPolator::makeContinuous()
{
    const int m = keyValues.getSize();
    // The same rotation about the opposite axis where that axis lies nearer the previous one.
    for (int i = 1; i < m; ++i) {
        const Vector a = keyValues[i - 1].getAxis();
        const Vector b = keyValues[i].getAxis();
        const Vector flipped(-b.x, -b.y, -b.z);
        if ((flipped - a).length() < (b - a).length()) {
            Quaternion& q = keyValues[i];
            q.set(-q.x, -q.y, -q.z, -q.w);
        }
    }
    // Steps between the angles as they stand are taken the short way round.
    const float pi = 3.1415927410125732f;
    const float twoPi = 6.2831854820251465f;
    float offset = 0.0f;
    for (int i = 1; i < m; ++i) {
        const float previous = keyValues[i - 1].w;
        keyValues[i - 1].w += offset;
        const float d = keyValues[i].w - previous;
        if (d > pi)
            offset -= twoPi;
        if (d < -pi)
            offset += twoPi;
    }
    if (m > 0)
        keyValues[m - 1].w += offset;
    // A key without a turn has no axis of its own to blend from.
    for (int i = 1; i < m; ++i) {
        Quaternion& q = keyValues[i - 1];
        if (q.w < 1e-7f)
            q.set(keyValues[i].x, keyValues[i].y, keyValues[i].z, q.w);
    }
}

void OneRotationInterPolator::removeUnusedKeys()
{
    if (keyValues.getSize() == 0)
        return;
    makeContinuous();
    const int removed = thinKeys(0.0001f);
    debugOutput(String("Removed:") + removed + " unused rotation keys");
}
