#include "render/RenderTarget.h"

#include "core/Debug.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "render/Renderer.h"

#include <cstring>

namespace {
template <class T>
void releaseInto(T*& p)
{
    if (p) {
        p->release();
        p = nullptr;
    }
}
} // namespace

RenderTarget::RenderTarget(Renderer* owner) : renderer(owner) {}

RenderTarget::~RenderTarget()
{
    if (renderer)
        renderer->removeRenderTarget(this);
    releaseInto(colorSurface);
    releaseInto(depthSurface);
    releaseInto(colorTexture);
    releaseInto(systemTexture);
}

platform::BaseTexture* RenderTarget::getD3DTexture() { return colorTexture; }

void RenderTarget::detachRenderer()
{
    release();
    renderer = nullptr;
}

void RenderTarget::release()
{
    releaseInto(colorSurface);
    releaseInto(depthSurface);
    releaseInto(colorTexture);
    releaseInto(systemTexture);
}

void RenderTarget::create(int newWidth, int newHeight)
{
    requestedWidth = newWidth;
    requestedHeight = newHeight;
    create();
    getTextureFormat();
}

void RenderTarget::create()
{
    release();
    platform::Device* device = renderer ? renderer->getDevice() : nullptr;
    if (!device)
        return;
    SmartPtr<RenderTarget> back = renderer->getTarget();
    platform::SurfaceDesc colorDesc{}, depthDesc{};
    if (!back->getColorSurface() || !back->getDepthSurface())
        return;
    back->getColorSurface()->getDesc(&colorDesc);
    back->getDepthSurface()->getDesc(&depthDesc);

    if (platform::failed(device->createTexture(uint32_t(requestedWidth), uint32_t(requestedHeight), 1,
                                               platform::UsageRenderTarget, colorDesc.format,
                                               platform::Pool::Default, &colorTexture))) {
        colorTexture = nullptr;
        fatalError("RenderTarget::create - texturecreation failed");
        return;
    }
    if (platform::failed(colorTexture->getSurfaceLevel(0, &colorSurface))) {
        colorSurface = nullptr;
        fatalError("RenderTarget::create - targetcreation failed");
        return;
    }
    platform::SurfaceDesc own{};
    colorSurface->getDesc(&own);
    if (platform::failed(device->createDepthStencilSurface(uint32_t(requestedWidth), uint32_t(requestedHeight),
                                                           depthDesc.format, own.multiSampleType, &depthSurface))) {
        depthSurface = nullptr;
        fatalError("RenderTarget::create - depthstencilcreation failed");
    }
    width = int(own.width);
    height = int(own.height);
    if (platform::failed(device->createTexture(uint32_t(width), uint32_t(height), 1, 0, own.format,
                                               platform::Pool::SystemMem, &systemTexture))) {
        systemTexture = nullptr;
        fatalError("RenderTarget::creat - sysmemTextureCreate failed");
    }
}

TextureFormat RenderTarget::getTextureFormat()
{
    TextureFormat f;
    if (colorSurface) {
        switch (colorSurface->format()) {
        case platform::Format::X8R8G8B8:
            f.set32Bit(false);
            break;
        case platform::Format::R8G8B8:
            f.set24Bit();
            break;
        case platform::Format::R5G6B5:
            f.set16Bit();
            break;
        case platform::Format::A1R5G5B5:
            f.set15Bit(true);
            break;
        case platform::Format::X1R5G5B5:
            f.set15Bit(false);
            break;
        default:
            f.set32Bit(true);
            break;
        }
    }
    format = f;
    return f;
}

void RenderTarget::setTarget(platform::Surface* surface)
{
    if (colorTexture)
        fatalError("RenderTarget::setTarget - error");
    if (surface)
        surface->addRef();
    releaseInto(colorSurface);
    colorSurface = surface;
    if (colorSurface) {
        width = int(colorSurface->width());
        height = int(colorSurface->height());
    }
}

void RenderTarget::setDepthStencil(platform::Surface* surface)
{
    if (surface)
        surface->addRef();
    releaseInto(depthSurface);
    depthSurface = surface;
}

// Read-back of 32-bit surfaces; the per-format conversions belong to the texture classes.
SmartPtr<Image> RenderTarget::getImage(int)
{
    SmartPtr<Image> image = new Image();
    platform::Device* device = renderer ? renderer->getDevice() : nullptr;
    if (!device || !colorSurface)
        return image;
    renderer->endScene();
    renderer->beginScene();
    platform::SurfaceDesc desc{};
    colorSurface->getDesc(&desc);
    if (!systemTexture &&
        platform::failed(device->createTexture(desc.width, desc.height, 1, 0, desc.format, platform::Pool::SystemMem,
                                               &systemTexture))) {
        systemTexture = nullptr;
        fatalError("RenderTarget::getImage - sysmemTextureCreate failed");
        return image;
    }
    image->allocate(int(desc.width), int(desc.height));
    platform::Surface* copy = nullptr;
    if (platform::succeeded(systemTexture->getSurfaceLevel(0, &copy)) && copy) {
        if (platform::failed(device->copyRects(colorSurface, nullptr, 0, copy, nullptr))) {
            fatalError("RenderTarget::getImage - copyRects failed");
        } else {
            platform::LockedRect locked{};
            if (platform::succeeded(copy->lockRect(&locked, nullptr, platform::LockReadOnly)) && locked.bits) {
                if (platform::bytesPerPixel(desc.format) == 4) {
                    for (uint32_t y = 0; y < desc.height; ++y)
                        std::memcpy(image->getPixels() + size_t(y) * desc.width,
                                    static_cast<const uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch),
                                    size_t(desc.width) * 4);
                }
                copy->unlockRect();
            }
        }
        copy->release();
    }
    renderer->endScene();
    renderer->beginScene();
    return image;
}
