#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "scene/mesh/TextureVertex.h"

#include <cstdint>

// The texture vertices of one texture layer, with their coordinate count and append mark.
class TextureVertexSet : public Object {
public:
    // When mark: base := count; then grows by n. The coordinate count is stored either way.
    void addVertices(int n, bool mark, int coordinates);
    // Empties the set, stores the coordinate count, base := 0, then makes n vertices.
    void setCount(int n, int coordinates);
    TextureVertex& getVertex(int i) { return vertices[base + i]; }
    int getCount() const { return vertices.getSize(); }

    // Record: int32 n, n texture vertices, int32 coordinate count (the base is not stored).
    void serialize(wFile* file) override;
    void import(wFile* file) override;

    Array<TextureVertex> vertices;
    std::int32_t coordinateCount = 2;
    std::int32_t base = 0;
};
