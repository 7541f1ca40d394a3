#pragma once

#include "core/Object.h"
#include "core/Vector.h"

// Centre, radius and extent of the vertices a mesh's triangles use (see
// Mesh::generateBoundingBox); all zero until computed.
class BoundingBox : public Object {
public:
    // Record: centre, radius, min, max (40 bytes).
    void serialize(wFile* file) override;
    void import(wFile* file) override;
    enum { RECORD_SIZE = 40 };

    Vector center;
    float radius = 0.0f;
    Vector min;
    Vector max;
};
