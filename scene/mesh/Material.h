#pragma once

#include "core/Array.h"
#include "core/Color.h"
#include "core/Object.h"
#include "core/String.h"

#include <cstdint>

// A mesh material: the texture names per stage (names may carry the environment-map markers
// the display understands), the lighting colours and the render states it draws with. The
// default draws opaque, unlit and two-sided.
class Material : public Object {
public:
    // Record: name, diffuse, ambient, specular, emissive, power, lighting, twoSided,
    // clearTextureStage (bytes), srcBlend, destBlend, blendOp, then the counted texture names.
    void serialize(wFile* file) override;
    void import(wFile* file) override;
    // The smallest record: an empty name, no texture names.
    enum { MIN_RECORD_SIZE = 5 + 4 * 16 + 4 + 3 + 3 * 4 + 4 };

    Array<String> textureNames;
    String name;
    Color diffuse{0.0f, 0.0f, 0.0f, 1.0f};
    Color ambient{0.0f, 0.0f, 0.0f, 1.0f};
    Color specular{0.0f, 0.0f, 0.0f, 1.0f};
    Color emissive{0.0f, 0.0f, 0.0f, 1.0f};
    float power = 0.0f;
    bool lighting = false;
    bool twoSided = true;
    bool clearTextureStage = false;
    // Engine SRCBLEND / DESTBLEND values; a blendOp of 0 means opaque, any other value turns
    // alpha blending on with that BLENDOP.
    std::int32_t srcBlend = 1;
    std::int32_t destBlend = 0;
    std::int32_t blendOp = 0;
};
