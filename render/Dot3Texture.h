#pragma once

#include "core/Vector.h"
#include "render/Texture.h"

#include <cstdint>

// A normal map made from a grey height image, lit per pixel by the dot-3 stage operation with
// the light direction in the texture factor. On a device without dot-3 a fixed lighting is
// baked into grey pixels instead.
class Dot3Texture : public Texture {
public:
    explicit Dot3Texture(Renderer* renderer) : Texture(renderer) {}

    void applyStageStates(int stage) override;
    void resetStageStates(int stage) override;
    void updateTextureTransform(int stage) override;

    void create(int width, int height, bool mipmaps, TextureFormat format, bool sphereMapped);
    // Every level's height image becomes normals in place, then finalize.
    void generateLevels();
    void generateLevel(int level);
    // Stored normalised; unbinds so the next binding sends the new factor.
    void setLightDirection(const Vector& direction);
    const Vector& getLightDirection() const { return lightDirection; }
    bool isSphereMapped() const { return sphereMapped; }

private:
    Vector lightDirection;
    uint32_t savedColorOp[3] = {};
    bool sphereMapped = false;
};
