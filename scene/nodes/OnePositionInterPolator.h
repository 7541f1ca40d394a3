#pragma once

#include "core/Vector.h"
#include "scene/nodes/KeyedInterPolator.h"

// Moves a position, a scale or a colour (r, g, b in x, y, z) along its keys, linearly.
class OnePositionInterPolator : public KeyedInterPolator<Vector> {
public:
    OnePositionInterPolator() = default;
    explicit OnePositionInterPolator(const String& name) : KeyedInterPolator<Vector>(name) {}

    // No keys: (0, 0, 0). A time before the first key: the last key's value.
    Vector evaluate(float t);

    // Drops keys that lie on the straight line between their neighbours (within 0.0002 per
    // axis) and logs how many. Nothing without values.
    void removeUnusedKeys();

    void import(wFile* file) override;
    enum { VALUE_RECORD_SIZE = 12 };
};
