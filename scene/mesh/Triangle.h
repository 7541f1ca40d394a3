#pragma once

#include "core/Object.h"
#include "core/Vector.h"

#include <cstdint>

class Mesh;

// One mesh triangle: indices into the mesh's positions, normals and colours, its material,
// the derived unit face normal and the winged-edge neighbours (packed, see Mesh).
class Triangle : public Object {
public:
    // A neighbours entry for an edge that no other triangle shares.
    enum : std::int32_t { NO_NEIGHBOUR = 0xFFFF };
    // A normal or colour index of a triangle that has none in a mesh that has some: the
    // display draws it as it draws a mesh without that list (a scene file's shapes merged
    // into one mesh keep what each had).
    enum : std::int32_t { NO_ENTRY = -1 };

    Triangle& setVertices(int a, int b, int c)
    {
        vertices[0] = a, vertices[1] = b, vertices[2] = c;
        return *this;
    }
    Triangle& setNormals(int a, int b, int c)
    {
        normals[0] = a, normals[1] = b, normals[2] = c;
        return *this;
    }
    Triangle& setColors(int a, int b, int c)
    {
        colors[0] = a, colors[1] = b, colors[2] = c;
        return *this;
    }
    Triangle& setMaterial(int m)
    {
        material = m;
        return *this;
    }
    Triangle& colorsFromVertices() { return setColors(vertices[0], vertices[1], vertices[2]); }
    Triangle& normalsFromVertices() { return setNormals(vertices[0], vertices[1], vertices[2]); }
    // Whether all three normal (colour) indices are NO_ENTRY.
    bool lacksNormals() const { return allNone(normals); }
    bool lacksColors() const { return allNone(colors); }
    // Local indices written through the build interface become absolute: the mesh's vertex,
    // normal and colour marks are added (NO_ENTRY stays as it is).
    Triangle& addBaseOffsets(const Mesh& mesh);
    // Whether all three corners name one of `count` vertices (indices come from files too).
    bool cornersWithin(int count) const
    {
        for (std::int32_t v : vertices)
            if (v < 0 || v >= count)
                return false;
        return true;
    }

    // Record: vertices, normals, colours, material, neighbours (13 int32, 52 bytes); the face
    // normal is derived and not stored.
    void serialize(wFile* file) override;
    void import(wFile* file) override;
    enum { RECORD_SIZE = 52 };

    // Builders set every index; they start at 0 only so that nothing reads garbage.
    std::int32_t vertices[3] = {0, 0, 0};
    std::int32_t normals[3] = {0, 0, 0};
    std::int32_t colors[3] = {0, 0, 0};
    std::int32_t material = 0;
    Vector faceNormal;
    std::int32_t neighbours[3] = {NO_NEIGHBOUR, NO_NEIGHBOUR, NO_NEIGHBOUR};

private:
    static bool allNone(const std::int32_t (&indices)[3])
    {
        return indices[0] == NO_ENTRY && indices[1] == NO_ENTRY && indices[2] == NO_ENTRY;
    }
};
