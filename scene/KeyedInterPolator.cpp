#include "scene/KeyedInterPolator.h"

#include "core/Quaternion.h"
#include "core/Vector.h"
#include "scene/RecordIO.h"

template <class V>
KeySegment KeyedInterPolator<V>::locate(float t)
{
    const float time = interpolatorTime(timer, t);
    return findKeySegment(keys.getData(), usableKeyCount(), time, cachedSegment);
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
    cachedSegment = 0;
}

template class KeyedInterPolator<Vector>;
template class KeyedInterPolator<Quaternion>;
