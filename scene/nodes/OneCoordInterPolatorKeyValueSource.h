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

    // Record: the key times (counted floats), the key count K again and, with keys, the
    // positions per key N, key 0's positions as they are and every further key quantised
    // against the one before (see KeyQuantiser.h). Positions beyond K x N are not stored.
    // Reading a record whose counts disagree or claim more than the file holds marks the file
    // damaged and leaves the source empty.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

    Array<float> keys;
    Array<Vector> keyValues;
};
