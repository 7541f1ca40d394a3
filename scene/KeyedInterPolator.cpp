/*
 * Picks the two key values on either side of a time for blending, or one held value when no blend
 * applies. It also saves and loads an interpolator's name, key times and values, in that order.
 */
#include "scene/KeyedInterPolator.h"

#include "core/Quaternion.h"
#include "core/Vector.h"
#include "scene/RecordIO.h"

template <class V>
bool KeyedInterPolator<V>::pickKeys(float t, const V& none, Blend& blend)
{
    const float time = interpolatorTime(timer, t);
    const int n = usableKeyCount();
    const KeySegment segment = findKeySegment(keys.getData(), n, time, cachedSegment);
    if (n == 0) {
        blend.held = none;
        return false;
    }
    // When no segment contains the time, the value of the last usable key is held.
    if (!segment.found) {
        blend.held = keyValues[n - 1];
        return false;
    }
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
    if (file->isDamaged() || !recordIO::readList(file, keyValues, valueRecordSize, where))
        keyValues.setSize(0);
    // The cached segment may index into the old keys, so lookups start again from the beginning.
    cachedSegment = 0;
}

template class KeyedInterPolator<Vector>;
template class KeyedInterPolator<Quaternion>;
