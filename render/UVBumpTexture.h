#pragma once

#include "render/Texture.h"

#include <cstdint>

// A du/dv offset map made from a grey height image; bound with BUMPENVMAP it perturbs the
// coordinates of the next stage (typically an environment or a render target). Without the
// device capability it holds baked grey lighting and is combined by MODULATE.
class UVBumpTexture : public Texture {
public:
    explicit UVBumpTexture(Renderer* renderer) : Texture(renderer) {}

    void applyStageStates(int stage) override;
    void resetStageStates(int stage) override;
    void updateTextureTransform(int stage) override;

    // 32 bits without alpha; a signed du/dv format when the device can bump-map.
    void create(int width, int height, bool mipmaps);
    // Every level's height image becomes du/dv pixels (0x0080VVUU) in place, then finalize.
    void generateLevels();
    void generateLevel(int level);
    // Entry 0..3 of the 2 x 2 bump matrix (00, 01, 10, 11).
    void setBumpMatrix(int index, float value);
    float getBumpMatrix(int index) const { return index >= 0 && index < 4 ? bumpMatrix[index] : 0.0f; }
    bool isBumpAvailable() const { return bumpAvailable; }
    void setSphereMapped(bool on) { sphereMapped = on; }

    // `bump` on `stage`, `environment` on the next stage, which modulates texture and current.
    static void activate(Renderer* renderer, int stage, RenderTexture* bump, RenderTexture* environment);

private:
    void applyBumpMatrix(int stage);

    bool bumpAvailable = false;
    uint32_t savedColorOp[3] = {};
    float bumpMatrix[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    bool sphereMapped = false;
};
