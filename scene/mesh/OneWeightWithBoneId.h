#pragma once

#include "core/Object.h"

#include <cstdint>

// One bone's share of a vertex.
class OneWeightWithBoneId : public Object {
public:
    // Record: float weight, int32 bone id (8 bytes).
    void serialize(wFile* file) override;
    void import(wFile* file) override;
    enum { RECORD_SIZE = 8 };

    float weight = 0.0f;
    std::int32_t boneId = -1;
};
