#pragma once

#include "core/Object.h"

// Up to four texture coordinates; how many are used is the layer's coordinate count.
class TextureVertex : public Object {
public:
    TextureVertex& set(float u, float v, float w = 0.0f, float q = 0.0f)
    {
        coords[0] = u, coords[1] = v, coords[2] = w, coords[3] = q;
        return *this;
    }

    // Record: four floats (16 bytes).
    void serialize(wFile* file) override;
    void import(wFile* file) override;
    enum { RECORD_SIZE = 16 };

    float coords[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
