#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/String.h"
#include "scene/nodes/KeySegment.h"

#include <cstdint>

class OneTimer;

// What the position and rotation interpolators share: a name, ascending key fractions with
// one value each, the segment found last and the timer a route bound. V is the value type
// (Vector or Quaternion).
template <class V>
class KeyedInterPolator : public Object {
public:
    const String& getName() const { return name; }
    void setName(const String& newName) { name = newName; }
    void addKey(float key) { keys.add(key); }
    void addKeyValue(const V& value) { keyValues.add(value); }
    Array<float>& getKeys() { return keys; }
    Array<V>& getKeyValues() { return keyValues; }
    // Not owned: the scene's timer list keeps it alive.
    OneTimer* getTimer() const { return timer; }
    void setTimer(OneTimer* newTimer) { timer = newTimer; }

    // Record: name, keys (counted floats), counted value records.
    void serialize(wFile* file) override;

protected:
    KeyedInterPolator() = default;
    explicit KeyedInterPolator(const String& name) : name(name) {}

    // Keys without a value (or values without a key) are never looked at, so a record whose
    // two counts differ cannot lead the blend outside the values.
    int usableKeyCount() const { return keys.getSize() < keyValues.getSize() ? keys.getSize() : keyValues.getSize(); }
    // The two values to blend at time t (timer and signed fraction applied) and the weight
    // of the second. False when no blend is needed, with the answer in held: `none` without
    // keys, the last key's value for a time before the first key.
    struct Blend {
        const V* a = nullptr;
        const V* b = nullptr;
        double weight = 0.0;
        V held;
    };
    bool pickKeys(float t, const V& none, Blend& blend);
    void importRecord(wFile* file, int valueRecordSize, const char* where);
    // Drops every key that lies, within threshold on every component of its value, on the
    // line in time from the last kept key to the key after it; the first and last keys stay.
    // Keys beyond the shorter of the two lists go. Returns the count dropped.
    int thinKeys(float threshold);

    String name;
    Array<float> keys;
    Array<V> keyValues;
    std::int32_t cachedSegment = 0;
    OneTimer* timer = nullptr;
};

// A node's animatable value: with an interpolator attached, evaluated (at time 0, which a
// bound timer replaces by its fraction) and stored back as the static value.
template <class I, class V>
const V& animated(I* interpolator, V& stored)
{
    if (interpolator)
        stored = interpolator->evaluate(0.0f);
    return stored;
}
