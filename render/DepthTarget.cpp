#include "render/DepthTarget.h"

#include "core/Debug.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "render/Renderer.h"

DepthTarget::~DepthTarget()
{
    if (depthTexture) {
        depthTexture->release();
        depthTexture = nullptr;
    }
}

platform::BaseTexture* DepthTarget::getD3DTexture() { return depthTexture; }

void DepthTarget::release()
{
    RenderTarget::release();
    if (depthTexture) {
        depthTexture->release();
        depthTexture = nullptr;
    }
}

void DepthTarget::create()
{
    release();
    platform::Device* device = renderer ? renderer->getDevice() : nullptr;
    if (!device)
        return;
    SmartPtr<RenderTarget> back = renderer->getTarget();
    if (!back->getColorSurface() || !back->getDepthSurface())
        return;
    platform::SurfaceDesc colorDesc{}, depthDesc{};
    back->getColorSurface()->getDesc(&colorDesc);
    back->getDepthSurface()->getDesc(&depthDesc);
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
    if (!colorSurface)
        return;
    platform::SurfaceDesc own{};
    colorSurface->getDesc(&own);
    width = int(own.width);
    height = int(own.height);
    if (platform::failed(device->createTexture(uint32_t(width), uint32_t(height), 1, 0, own.format,
                                               platform::Pool::SystemMem, &systemTexture))) {
        systemTexture = nullptr;
        fatalError("RenderTarget::creat - sysmemTextureCreate failed");
    }
}
