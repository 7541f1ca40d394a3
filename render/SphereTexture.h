#pragma once

#include "render/Texture.h"

// A texture of a reflective ball: its coordinates come from camera-space normals, so it lights
// any mesh like an environment. View-relative, it follows the camera's rotation.
class SphereTexture : public Texture {
public:
    explicit SphereTexture(Renderer* renderer) : Texture(renderer) {}

    void applyStageStates(int stage) override;
    void resetStageStates(int stage) override;
    void updateTextureTransform(int stage) override;

    // Unbinds from every stage, so that the next binding applies the new transform.
    void setViewRelative(bool on);
    bool isViewRelative() const { return viewRelative; }

    // Camera-space normal (-1..1) to texture space (0..1, v down).
    static Matrix sphereMapMatrix();
    // The camera's rotation (translation removed), or identity when not view-relative.
    static Matrix cameraRotation(const Renderer* renderer, bool viewRelative);
};
