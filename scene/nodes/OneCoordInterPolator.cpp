/*
 * A morph interpolator: each key owns getValuesPerKey() consecutive positions in the source.
 * evaluate finds the segment and stores the blend and two offsets, and getVertex blends one
 * position from them. getVertex therefore reflects the last successful evaluate.
 */
#include "scene/nodes/OneCoordInterPolator.h"

#include "scene/nodes/KeySegment.h"

// The default name is "none".
OneCoordInterPolator::OneCoordInterPolator() : OneCoordInterPolator(String("none")) {}

OneCoordInterPolator::OneCoordInterPolator(const String& name)
    : name(name), source(new OneCoordInterPolatorKeyValueSource())
{
}

void OneCoordInterPolator::addKey(float key)
{
    // Without a source, keys and values are dropped silently.
    if (source)
        source->keys.add(key);
}

void OneCoordInterPolator::addKeyValue(const Vector& position)
{
    if (source)
        source->keyValues.add(position);
}

bool OneCoordInterPolator::evaluate(float t)
{
    const float time = interpolatorTime(timer, t);
    if (!source)
        return false;
    const KeySegment segment = findKeySegment(source->keys.getData(), source->keys.getSize(), time, cachedSegment);
    // When no segment is found, the blend and offsets from the last successful call stay in place.
    if (!segment.found)
        return false;
    const int perKey = source->getValuesPerKey();
    blend = float(segment.weight);
    // Example: with 4 positions per key, segment 2 to 3 gives offsets 8 and 12. On the last key
    // both offsets name the same key, so its positions come back unchanged.
    firstOffset = segment.first * perKey;
    secondOffset = segment.second * perKey;
    return true;
}

int OneCoordInterPolator::getVertexCount() const { return source ? source->getValuesPerKey() : 0; }

Vector OneCoordInterPolator::getVertex(int i) const
{
    // Offsets are key indices times the positions per key, so in range for i below that.
    if (!source || i < 0 || i >= source->getValuesPerKey() ||
        firstOffset + i >= source->keyValues.getSize() || secondOffset + i >= source->keyValues.getSize())
        return Vector(0.0f, 0.0f, 0.0f);
    const Vector& a = source->keyValues[firstOffset + i];
    const Vector& b = source->keyValues[secondOffset + i];
    // A linear blend per axis. With blend 0.25, a.x 0 and b.x 4, the result is 1.
    return Vector(a.x + (b.x - a.x) * blend, a.y + (b.y - a.y) * blend, a.z + (b.z - a.z) * blend);
}

// Only the name is in the record; the source's keys and values are not.
void OneCoordInterPolator::serialize(wFile* file) { name.serialize(file); }

void OneCoordInterPolator::import(wFile* file) { name.import(file); }
