#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "scene/mesh/TextureTriangle.h"

#include <cstdint>

// The texture triangles of one texture layer: triangle t belongs to mesh triangle t.
class TextureTriangleSet : public Object {
public:
    // When mark: base := count; then grows by n.
    void addTriangles(int n, bool mark);
    // Empties the set, base := 0, then makes n triangles.
    void setCount(int n);
    TextureTriangle& getTriangle(int i) { return triangles[base + i]; }
    int getCount() const { return triangles.getSize(); }

    // Record: int32 n, n texture triangles (the base is not stored).
    void serialize(wFile* file) override;
    void import(wFile* file) override;

    Array<TextureTriangle> triangles;
    std::int32_t base = 0;
};
