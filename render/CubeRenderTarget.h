#pragma once

#include "render/RenderTarget.h"

namespace platform {
class CubeTexture;
}

// A cube texture rendered into face by face: setFace chooses which face is the colour surface
// that Renderer::setTarget draws into. It lives in the default pool, so it registers with the
// Renderer like the other targets and is rebuilt after a device reset.
class CubeRenderTarget : public RenderTarget {
public:
    // Registers with the Renderer (the destructor unregisters).
    explicit CubeRenderTarget(Renderer* renderer);
    ~CubeRenderTarget() override;

    platform::BaseTexture* getD3DTexture() override;
    void release() override;
    void create() override;
    // The edge should be a power of two (reported, then created all the same).
    void create(int edge);
    using RenderTarget::create;

    // Face 0..5 (-X, +X, -Y, +Y, -Z, +Z) becomes the colour surface.
    void setFace(int face);
    int getFace() const { return face; }
    int getEdge() const { return edge; }
    int getRequestedEdge() const { return requestedEdge; }

private:
    platform::CubeTexture* cube = nullptr;
    int edge = 0;
    int requestedEdge = 0;
    int face = 0;
};
