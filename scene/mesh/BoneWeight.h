#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "scene/mesh/OneWeightWithBoneId.h"

#include <cstdint>

// The bone weights of one vertex, and the blend-matrix index that takes the rest of the
// weight in hardware blending.
class BoneWeight : public Object {
public:
    // Record: counted weights, int32 remainderBoneId.
    void serialize(wFile* file) override;
    void import(wFile* file) override;
    enum { MIN_RECORD_SIZE = 8 };

    Array<OneWeightWithBoneId> weights;
    std::int32_t remainderBoneId = 0;
};
