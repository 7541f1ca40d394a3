#pragma once

#include "core/Quaternion.h"
#include "scene/nodes/KeyedInterPolator.h"

// Turns an axis-angle rotation along its keys: axis and angle are blended linearly, then the
// axis alone is normalised (not a spherical blend).
class OneRotationInterPolator : public KeyedInterPolator<Quaternion> {
public:
    OneRotationInterPolator() = default;
    explicit OneRotationInterPolator(const String& name) : KeyedInterPolator<Quaternion>(name) {}

    using KeyedInterPolator<Quaternion>::addKeyValue;
    void addKeyValue(float x, float y, float z, float angle) { addKeyValue(Quaternion(x, y, z, angle)); }

    // No keys: (0, 0, 0, 0). A time before the first key: the last key's value. An axis
    // that blends to (nearly) nothing becomes (0, 1, 0).
    Quaternion evaluate(float t);

    // Makes the keys continuous (each axis turned to agree with the one before, angles
    // unwrapped across +-pi, a zero angle's axis taken from the next key), then drops keys
    // on the straight line between their neighbours (within 0.0001 per component) and logs
    // how many. Nothing without values.
    void removeUnusedKeys();

    void import(wFile* file) override;
    enum { VALUE_RECORD_SIZE = 16 };

private:
    void makeContinuous();
};
