#pragma once

#include "core/Object.h"

#include <cstdint>

class Mesh;

// The three texture-vertex indices of one mesh triangle in one texture layer.
class TextureTriangle : public Object {
public:
    TextureTriangle& set(int a, int b, int c)
    {
        indices[0] = a, indices[1] = b, indices[2] = c;
        return *this;
    }
    // Adds the append mark of the layer's texture-vertex set to the three indices.
    TextureTriangle& addBaseOffset(const Mesh& mesh, int layer);

    // Record: three int32 (12 bytes).
    void serialize(wFile* file) override;
    void import(wFile* file) override;
    enum { RECORD_SIZE = 12 };

    std::int32_t indices[3] = {0, 0, 0};
};
