#pragma once

#include "render/RenderTexture.h"
#include "render/TextureFormat.h"

class Renderer;
namespace platform {
class Device;
class Surface;
class Texture;
struct SurfaceDesc;
} // namespace platform

// An off-screen colour surface backed by a texture, with its own depth-stencil surface; or a
// wrapper of the device's back buffer and depth buffer (Renderer::getTarget). Its surfaces live
// in the default pool, so the Renderer releases and re-creates every registered target around
// a device reset.
class RenderTarget : public RenderTexture {
public:
    explicit RenderTarget(Renderer* renderer);
    // Unregisters from the Renderer, then releases the surfaces.
    ~RenderTarget() override;

    platform::BaseTexture* getD3DTexture() override;
    // A copy of the colour surface as an image (the level is ignored).
    SmartPtr<Image> getImage(int level) override;
    int getImageCount() override { return 1; }
    void applyStageStates(int stage) override {}
    void resetStageStates(int stage) override {}
    void updateTextureTransform(int stage) override {}

    // Gives up every surface and texture; sizes are kept for re-creation.
    virtual void release();
    // Builds the surfaces for the requested size.
    virtual void create();
    virtual platform::Surface* getColorSurface() { return colorSurface; }
    virtual platform::Surface* getDepthSurface() { return depthSurface; }
    // Reads the colour surface's format back into `format`.
    virtual TextureFormat getTextureFormat();

    // Stores the requested size, creates the surfaces and reads the format.
    void create(int width, int height);
    // Wrap existing surfaces (each call adds its own reference; the caller keeps its own).
    void setTarget(platform::Surface* surface);
    void setDepthStencil(platform::Surface* surface);
    // Copies the colour surface into a new texture of its size and format, so that a wrapped
    // back buffer can be bound as a texture.
    void buildTextureFromTarget();
    // True for a wrapper of the device's own buffers (re-wrapped after a reset, never rebuilt).
    bool wrapsDeviceBuffers() const { return wrapsDevice; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getRequestedWidth() const { return requestedWidth; }
    int getRequestedHeight() const { return requestedHeight; }
    Renderer* getRenderer() const { return renderer; }
    // The Renderer (and its device) goes away first: give up the surfaces and forget it.
    void detachRenderer();

protected:
    // Releases a device object the target holds and forgets it.
    template <class T>
    static void releaseInto(T*& p)
    {
        if (p) {
            p->release();
            p = nullptr;
        }
    }
    // A temporary wrapper of the device's own buffers, whose formats a new target follows, with
    // their descriptions; null while either buffer is missing.
    SmartPtr<RenderTarget> describeDeviceBuffers(platform::SurfaceDesc& colorDesc, platform::SurfaceDesc& depthDesc);
    // Takes the size of the new colour surface (`own`) and makes the system-memory copy of it.
    void createSystemTexture(platform::Device* device, const platform::SurfaceDesc& own);

    platform::Surface* colorSurface = nullptr;
    platform::Surface* depthSurface = nullptr;
    platform::Texture* colorTexture = nullptr;
    platform::Texture* systemTexture = nullptr;
    Renderer* renderer;
    TextureFormat format;
    int width = 0;
    int height = 0;
    int requestedWidth = 0;
    int requestedHeight = 0;
    bool wrapsDevice = false;
};
