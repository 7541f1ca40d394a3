/*
 * Holds up to four device objects: a colour surface, its depth-stencil surface, the default-pool
 * texture behind the colour surface and a system-memory texture for readback. create either
 * re-wraps the device's back and depth buffers or builds a texture of the requested size in the
 * back buffer's colour format, takes its level 0, adds a depth surface and the system-memory copy.
 * release drops all four but keeps the requested size, so release then create rebuilds after a
 * device reset; getImage reads the colour surface back through the system-memory texture.
 */
#include "render/RenderTarget.h"

#include "core/Debug.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "render/Renderer.h"
#include "render/Texture.h"

RenderTarget::RenderTarget(Renderer* owner) : renderer(owner) {}

RenderTarget::~RenderTarget()
{
    if (renderer)
        renderer->removeRenderTarget(this);
    // The subclass is gone by now: give up what this class holds.
    RenderTarget::release();
}

// Null for a wrapper of the device buffers until buildTextureFromTarget gives it a texture.
platform::BaseTexture* RenderTarget::getD3DTexture() { return colorTexture; }

void RenderTarget::detachRenderer()
{
    // Released while the renderer's device still exists; afterwards create and getImage find no
    // device, and the destructor no longer unregisters.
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
    // Cleared so create builds its own texture instead of re-wrapping the device buffers.
    wrapsDevice = false;
    create();
    // Read after create, so the format follows the surface actually made; if creation failed there
    // is no colour surface and the format is a default TextureFormat.
    getTextureFormat();
}

void RenderTarget::create()
{
    // Everything is released first, so a second create rebuilds from scratch; with no device the
    // target stays empty.
    release();
    platform::Device* device = renderer ? renderer->getDevice() : nullptr;
    if (!device)
        return;
    if (wrapsDevice) {
        // A wrapper of the device's buffers: after a reset they are the back buffer and its
        // automatic depth buffer again.
        platform::Surface* color = nullptr;
        if (platform::succeeded(device->getBackBuffer(0, &color)) && color) {
            setTarget(color);
            // setTarget took its own reference, so the one getBackBuffer returned is dropped here;
            // wrapsDevice stays true because release cleared the texture.
            color->release();
        }
        platform::Surface* depth = nullptr;
        if (platform::succeeded(device->getDepthStencilSurface(&depth)) && depth) {
            setDepthStencil(depth);
            depth->release();
        }
        return;
    }
    platform::SurfaceDesc colorDesc{}, depthDesc{};
    // The wrapper is temporary; only its buffers' formats are kept.
    if (!describeDeviceBuffers(colorDesc, depthDesc))
        return;

    // Each step needs the one before; after a failure the rest stays null.
    if (requestedWidth <= 0 || requestedHeight <= 0 ||
        platform::failed(device->createTexture(uint32_t(requestedWidth), uint32_t(requestedHeight), 1,
                                               platform::UsageRenderTarget, colorDesc.format,
                                               platform::Pool::Default, &colorTexture))) {
        // A non-positive size reports the same failure without asking the device: create(0, 256)
        // stops here.
        colorTexture = nullptr;
        fatalError("RenderTarget::create - texturecreation failed");
        return;
    }
    if (platform::failed(colorTexture->getSurfaceLevel(0, &colorSurface)) || !colorSurface) {
        colorSurface = nullptr;
        fatalError("RenderTarget::create - targetcreation failed");
        return;
    }
    platform::SurfaceDesc own{};
    colorSurface->getDesc(&own);
    // The depth surface takes the colour surface's multisample type; a failure here still goes on
    // to the system-memory texture.
    if (platform::failed(device->createDepthStencilSurface(uint32_t(requestedWidth), uint32_t(requestedHeight),
                                                           depthDesc.format, own.multiSampleType, &depthSurface))) {
        depthSurface = nullptr;
        fatalError("RenderTarget::create - depthstencilcreation failed");
    }
    createSystemTexture(device, own);
}

SmartPtr<RenderTarget> RenderTarget::describeDeviceBuffers(platform::SurfaceDesc& colorDesc,
                                                           platform::SurfaceDesc& depthDesc)
{
    SmartPtr<RenderTarget> back = renderer->wrapDeviceBuffers();
    if (!back->getColorSurface() || !back->getDepthSurface())
        return SmartPtr<RenderTarget>();
    back->getColorSurface()->getDesc(&colorDesc);
    back->getDepthSurface()->getDesc(&depthDesc);
    return back;
}

void RenderTarget::createSystemTexture(platform::Device* device, const platform::SurfaceDesc& own)
{
    // width and height come from the created surface, while requestedWidth and requestedHeight
    // keep what the caller asked for.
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
        // The flag follows the format's alpha: X8R8G8B8 and X1R5G5B5 pass false, A1R5G5B5 true;
        // any unlisted format is set as 32-bit with true.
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
    // The new reference is taken before the old one is released, so passing the surface already
    // held does not free it.
    if (surface)
        surface->addRef();
    releaseInto(colorSurface);
    colorSurface = surface;
    // A surface set on a target with no texture marks it as a device-buffer wrapper.
    wrapsDevice = !colorTexture;
    if (colorSurface) {
        width = int(colorSurface->width());
        height = int(colorSurface->height());
    }
}

void RenderTarget::setDepthStencil(platform::Surface* surface)
{
    // Same add-then-release order as setTarget.
    if (surface)
        surface->addRef();
    releaseInto(depthSurface);
    depthSurface = surface;
}

void RenderTarget::buildTextureFromTarget()
{
    releaseInto(colorTexture);
    platform::Device* device = renderer ? renderer->getDevice() : nullptr;
    if (!device || !colorSurface)
        return;
    platform::SurfaceDesc desc{};
    colorSurface->getDesc(&desc);
    if (platform::failed(device->createTexture(desc.width, desc.height, 1, 0, desc.format, platform::Pool::Default,
                                               &colorTexture))) {
        colorTexture = nullptr;
        fatalError("RenderTarget::buildTextureFromTarget - texture creation failed");
        return;
    }
    platform::Surface* level = nullptr;
    if (platform::failed(colorTexture->getSurfaceLevel(0, &level)) || !level) {
        fatalError("RenderTarget::buildTextureFromTarget - getSurfaceLevel failed");
        return;
    }
    if (platform::failed(device->copyRects(colorSurface, nullptr, 0, level, nullptr)))
        fatalError("RenderTarget::buildTextureFromTarget - CopyRects failed");
    // The texture keeps its own level; this reference was only for the copy.
    level->release();
    requestedWidth = int(desc.width);
    requestedHeight = int(desc.height);
}

SmartPtr<Image> RenderTarget::getImage(int)
{
    SmartPtr<Image> image = new Image();
    platform::Device* device = renderer ? renderer->getDevice() : nullptr;
    // Without a device or colour surface the image is returned unallocated.
    if (!device || !colorSurface)
        return image;
    // The scene is ended and begun again before the readback and once more after it, so the copy
    // starts on a fresh scene boundary.
    renderer->endScene();
    renderer->beginScene();
    platform::SurfaceDesc desc{};
    colorSurface->getDesc(&desc);
    // Made on demand, for example for a device-buffer wrapper, which never ran
    // createSystemTexture.
    if (!systemTexture &&
        platform::failed(device->createTexture(desc.width, desc.height, 1, 0, desc.format, platform::Pool::SystemMem,
                                               &systemTexture))) {
        systemTexture = nullptr;
        fatalError("RenderTarget::getImage - sysmemTextureCreate failed");
    }
    // Allocated before copying, so a failed copy still returns an image of the surface's size.
    image->allocate(int(desc.width), int(desc.height));
    platform::Surface* copy = nullptr;
    if (systemTexture && platform::succeeded(systemTexture->getSurfaceLevel(0, &copy)) && copy) {
        if (platform::failed(device->copyRects(colorSurface, nullptr, 0, copy, nullptr))) {
            fatalError("RenderTarget::getImage - copyRects failed");
        } else {
            platform::LockedRect locked{};
            if (platform::succeeded(copy->lockRect(&locked, nullptr, platform::LockReadOnly)) && locked.bits) {
                // The surface's own layout decides the conversion: a wrapped 16-bit back buffer
                // must not be read as 32-bit pixels.
                Texture::copyTextureDown(*image, locked.bits, locked.pitch, TextureFormat::fromD3DFormat(desc.format));
                copy->unlockRect();
            } else {
                fatalError("RenderTarget::getImage - lock failed");
            }
        }
        copy->release();
    }
    renderer->endScene();
    renderer->beginScene();
    return image;
}
