/*
 * Builds a depth-texture render target: a one-level colour render-target texture and a one-level
 * depth-stencil texture, both in the default pool. Both are sized to the requested width and
 * height and use the formats of the device's current buffers. getD3DTexture hands out the depth
 * texture, not the colour one. create releases everything first, and it makes a system texture
 * only when the colour surface exists.
 */
#include "render/DepthTarget.h"

#include "core/Debug.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "render/Renderer.h"

DepthTarget::~DepthTarget() { releaseInto(depthTexture); }

platform::BaseTexture* DepthTarget::getD3DTexture() { return depthTexture; }

void DepthTarget::release()
{
    RenderTarget::release();
    // The base part is released first, then the depth texture this class adds.
    releaseInto(depthTexture);
}

void DepthTarget::create()
{
    release();
    platform::Device* device = renderer ? renderer->getDevice() : nullptr;
    if (!device)
        return;
    platform::SurfaceDesc colorDesc{}, depthDesc{};
    if (!describeDeviceBuffers(colorDesc, depthDesc))
        return;
    // A zero or negative requested size skips both creations, but each one is still reported.
    const bool sized = requestedWidth > 0 && requestedHeight > 0;

    // Colour and depth are independent; within each, the surface needs its texture.
    if (!sized || platform::failed(device->createTexture(uint32_t(requestedWidth), uint32_t(requestedHeight), 1,
                                                         platform::UsageRenderTarget, colorDesc.format,
                                                         platform::Pool::Default, &colorTexture))) {
        colorTexture = nullptr;
        fatalError("DepthTarget::create - texturecreation failed");
    } else if (platform::failed(colorTexture->getSurfaceLevel(0, &colorSurface)) || !colorSurface) {
        colorSurface = nullptr;
        fatalError("DepthTarget::create - targetcreation failed");
    }
    if (!sized || platform::failed(device->createTexture(uint32_t(requestedWidth), uint32_t(requestedHeight), 1,
                                                         platform::UsageDepthStencil, depthDesc.format,
                                                         platform::Pool::Default, &depthTexture))) {
        depthTexture = nullptr;
        fatalError("DepthTarget::create - depthTextureCreation failed");
    } else if (platform::failed(depthTexture->getSurfaceLevel(0, &depthSurface)) || !depthSurface) {
        depthSurface = nullptr;
        fatalError("DepthTarget::create - depthTargetCreation failed");
    }
    // Without a colour surface no system texture is made; a missing depth texture does not stop
    // it.
    if (!colorSurface)
        return;
    platform::SurfaceDesc own{};
    // The system texture follows the colour surface's own description rather than the requested
    // numbers.
    colorSurface->getDesc(&own);
    createSystemTexture(device, own);
}
