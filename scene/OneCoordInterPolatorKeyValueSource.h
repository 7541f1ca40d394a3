#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/Vector.h"

// The vertex keys of a morph: key fractions, and the positions of all keys one key after the
// other, each key holding (values / keys) positions in the morphed mesh's vertex order.
// Several morphs with equal keys share one source.
class OneCoordInterPolatorKeyValueSource : public Object {
public:
    // Positions per key: values / keys (integer division), 0 without keys.
    int getValuesPerKey() const { return keys.getSize() > 0 ? keyValues.getSize() / keys.getSize() : 0; }

    // Same counts, every key within 1e-7 and every position within a distance of 1e-7.
    bool equals(const OneCoordInterPolatorKeyValueSource& other) const;

    Array<float> keys;
    Array<Vector> keyValues;
};
