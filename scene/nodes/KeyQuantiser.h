#pragma once

#include "core/Vector.h"

#include <cstdint>

// The stored form of a morph's keys after the first: per key a step and a base vector and,
// per position, one signed byte per axis for the difference from the same position of the
// previous key as the reader decodes it, so that rounding never accumulates over a track.
// The writer's working copy and the reader go through the one decodeAxis below, compiled
// once, so both arrive at the same bits.
namespace keyQuantiser {

// A quantised key of n positions: its step and base, and 3 n bytes (x, y, z per position).
struct Key {
    Vector step;
    Vector base;
    std::int8_t* bytes;
};

// Quantises target against previous (both n positions) into key, and moves previous on to
// the decoded key. Per axis, step = (max - min) x 1/255 and base = (max + min) / 2 of the
// differences; a byte is the truncated (difference - base) / step, 0 where the step is 0 or
// the quotient is no number.
void encodeKey(const Vector* target, Vector* previous, int n, Key& key);
// The next key from the previous one (n positions each).
void decodeKey(const Vector* previous, Vector* next, int n, const Key& key);

// previous + (base + b x step): the decoded value of one axis.
float decodeAxis(float previous, float base, float step, std::int8_t b);

} // namespace keyQuantiser
