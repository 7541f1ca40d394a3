#pragma once

#include "render/RenderTarget.h"

// A render target whose depth buffer is itself a texture; binding it binds the depth (shadow
// maps render into one and compare against it).
class DepthTarget : public RenderTarget {
public:
    explicit DepthTarget(Renderer* renderer) : RenderTarget(renderer) {}
    ~DepthTarget() override;

    platform::BaseTexture* getD3DTexture() override;
    void release() override;
    void create() override;
    using RenderTarget::create;

private:
    platform::Texture* depthTexture = nullptr;
};
