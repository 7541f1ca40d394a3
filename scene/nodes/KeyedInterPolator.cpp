/*
 * Holds the key logic shared by the position and rotation interpolators, built for Vector and
 * Quaternion only. pickKeys maps a time to two neighbouring values and a weight through
 * findKeySegment and the cached segment. thinKeys rebuilds both lists. It and importRecord reset
 * the cache, since the old segment index may not fit the new keys.
 */
#include "scene/nodes/KeyedInterPolator.h"

#include "core/Quaternion.h"
#include "core/Vector.h"
#include "scene/mesh/RecordIO.h"

#include <cmath>

namespace {

// The components of a key value that thinning compares.
int componentsOf(const Vector& v, float out[4])
{
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
    return 3;
}

// All four quaternion components are compared as raw numbers.
int componentsOf(const Quaternion& q, float out[4])
{
    out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
    return 4;
}

} // namespace

template <class V>
bool KeyedInterPolator<V>::pickKeys(float t, const V& none, Blend& blend)
{
    const float time = interpolatorTime(timer, t);
    const int n = usableKeyCount();
    // n bounds the search, so the indices found are below both list sizes.
    const KeySegment segment = findKeySegment(keys.getData(), n, time, cachedSegment);
    if (n == 0) {
        blend.held = none;
        return false;
    }
    if (!segment.found) {
        blend.held = keyValues[n - 1];
        return false;
    }
    // These point into keyValues and stay valid only until that list changes.
    blend.a = &keyValues[segment.first];
    blend.b = &keyValues[segment.second];
    blend.weight = segment.weight;
    return true;
}

template <class V>
void KeyedInterPolator<V>::serialize(wFile* file)
{
    name.serialize(file);
    keys.serialize(file);
    recordIO::writeList(file, keyValues);
}

template <class V>
void KeyedInterPolator<V>::importRecord(wFile* file, int valueRecordSize, const char* where)
{
    name.import(file);
    keys.import(file);
    // If the name or keys already damaged the file, or the value list fails, the values are
    // emptied. usableKeyCount is then 0 and pickKeys answers `none`.
    if (file->isDamaged() || !recordIO::readList(file, keyValues, valueRecordSize, where))
        keyValues.setSize(0);
    cachedSegment = 0;
}

template <class V>
int KeyedInterPolator<V>::thinKeys(float threshold)
{
    const int n = usableKeyCount();
    if (n == 0)
        return 0;
    Array<float> keptKeys;
    Array<V> keptValues;
    keptKeys.add(keys[0]);
    keptValues.add(keyValues[0]);
    int last = 0;
    int removed = 0;
    // Key 0 is always kept. Each pass tests key i - 1 with key i as the far end. Example with one
    // component: keys 0, 0.5, 1 with values 0, 1, 2 give t = 0.5, a = 2 and b = 2, so key 1 is
    // dropped.
    for (int i = 2; i < n; ++i) {
        // Where key i - 1 lies in time between key last and key i; a stretch of equal times
        // gives no finite fraction and keeps the key.
        const float t = (keys[i - 1] - keys[last]) / (keys[i] - keys[last]);
        float from[4], middle[4], to[4];
        const int components = componentsOf(keyValues[last], from);
        componentsOf(keyValues[i - 1], middle);
        componentsOf(keyValues[i], to);
        bool onLine = true;
        for (int c = 0; c < components; ++c) {
            // Dividing by t stretches the middle's change out to key i's time. A t of 0, or one
            // that is not finite, gives a value that fails the test below, so the key is kept.
            const float a = (middle[c] - from[c]) / t;
            const float b = to[c] - from[c];
            if (!(std::fabs(b - a) < threshold))
                onLine = false;
        }
        if (onLine) {
            ++removed;
            continue;
        }
        keptKeys.add(keys[i - 1]);
        keptValues.add(keyValues[i - 1]);
        // last moves only when a key is kept, so each line runs from the last kept key.
        last = i - 1;
    }
    // With a single key, key 0 is already in and is not added twice.
    if (n > 1) {
        keptKeys.add(keys[n - 1]);
        keptValues.add(keyValues[n - 1]);
    }
    // Keys beyond the usable count are not copied, so they go here.
    keys = keptKeys;
    keyValues = keptValues;
    cachedSegment = 0;
    return removed;
}

// Only these two value types are instantiated, so other V will not link.
template class KeyedInterPolator<Vector>;
template class KeyedInterPolator<Quaternion>;
