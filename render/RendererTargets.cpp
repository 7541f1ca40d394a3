// The Renderer's textures and targets: binding, frame reads, pixel shaders and the resource factories.

#include "render/Renderer.h"

#include "core/Debug.h"
#include "core/String.h"
#include "platform/gfx/BaseTexture.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "render/CubeTexture.h"
#include "render/DepthTarget.h"
#include "render/Dot3Texture.h"
#include "render/RenderTarget.h"
#include "render/SphereTexture.h"
#include "render/Texture.h"
#include "render/UVBumpTexture.h"

void Renderer::setTexture(int stage, RenderTexture* texture)
{
    if (observer) {
        RendererRequest request(RendererRequest::SET_TEXTURE);
        request.stage = stage;
        request.object = texture;
        // Refusal is judged and reported even when there is no device. Stages beyond either the
        // engine's table or the device's blend stage count are refused.
        request.refused = stage < 0 || stage >= STAGE_COUNT || stage >= caps.maxTextureBlendStages ||
                          !changeable[CHANGEABLE_TEXTURE];
        notify(request);
    }
    if (!device)
        return;
    if (stage < 0 || stage >= caps.maxTextureBlendStages || stage >= STAGE_COUNT) {
        debugLine("Renderer::setTexture", "Not enough texture blending stages");
        return;
    }
    if (!changeable[CHANGEABLE_TEXTURE])
        return;
    // RenderTexture keeps the bound record per stage, apart from what the device holds.
    RenderTexture* old = RenderTexture::getBound(stage);
    // Rebinding the same texture only refreshes its texture transform, so a transform that depends
    // on the view can follow the camera without a full rebind.
    if (texture == old) {
        if (texture) {
            texture->updateTextureTransform(stage);
            return;
        }
        // RenderTexture::unbind forgets the record but not the device's binding: an unbind
        // request must still reach the device while it holds a texture there.
        if (!deviceHoldsTexture(stage))
            return;
    }
    // The outgoing texture undoes its stage states before the new one applies its own, so a state
    // both textures set ends with the new texture's value.
    if (old)
        old->resetStageStates(stage);
    RenderTexture::setBound(stage, texture);
    platform::HResult r;
    if (!texture) {
        r = device->setTexture(uint32_t(stage), nullptr);
    } else {
        texture->applyStageStates(stage);
        texture->updateTextureTransform(stage);
        r = device->setTexture(uint32_t(stage), texture->getD3DTexture());
    }
    // A failed bind is fatal; by then the bound record has already been updated.
    if (platform::failed(r))
        fatalError("Renderer::setTexture - failed");
}

bool Renderer::deviceHoldsTexture(int stage) const
{
    platform::BaseTexture* held = nullptr;
    // A failed query and an empty stage both count as holding nothing.
    if (!device || platform::failed(device->getTexture(uint32_t(stage), &held)) || !held)
        return false;
    // The returned texture is released at once; only its presence is needed.
    held->release();
    return true;
}

void Renderer::setTarget(RenderTarget* target)
{
    if (observer) {
        RendererRequest request(RendererRequest::SET_TARGET);
        request.object = target;
        notify(request);
    }
    // A null target is reported to the observer but otherwise ignored.
    if (!device || !target)
        return;
    // The scene is closed before the target switch and reopened after it.
    device->endScene();
    if (platform::failed(device->setRenderTarget(target->getColorSurface(), target->getDepthSurface())))
        fatalError("Renderer::setTarget - failed");
    device->beginScene();
}

SmartPtr<RenderTarget> Renderer::getTarget()
{
    // Each call wraps the device's current buffers in a new target and registers it, so the caller
    // gets a new object every time.
    SmartPtr<RenderTarget> target = wrapDeviceBuffers();
    if (observer) {
        RendererRequest request(RendererRequest::GET_TARGET);
        request.object = target.get();
        notify(request);
    }
    return target;
}

void Renderer::startFrameRead()
{
    SmartPtr<RenderTarget> target = getTarget();
    platform::Surface* color = target->getColorSurface();
    platform::SurfaceDesc desc{};
    FrameRead read;
    // An asynchronous read starts only when there is a device, a colour surface, room in the
    // device's read queue and a readable surface description.
    if (device && color && device->pendingReads() < platform::Device::kMaxPendingReads &&
        platform::succeeded(color->getDesc(&desc))) {
        // The same scene ends and begins as around getImage's copy.
        endScene();
        beginScene();
        if (platform::succeeded(device->startRead(color))) {
            read.width = int(desc.width);
            read.height = int(desc.height);
        }
        endScene();
        beginScene();
    }
    // With no asynchronous read started, or when startRead failed, width stays 0 and the frame is
    // copied at once through getImage.
    if (read.width == 0)
        read.picture = target->getImage(0);
    // Each call queues one entry, so takeFrameRead returns results in the order the reads were
    // started.
    pendingFrameReads.push_back(read);
}

bool Renderer::takeFrameRead(Image& picture)
{
    if (pendingFrameReads.empty())
        return false;
    // Reads leave the queue first in, first out, even when the result turns out empty.
    FrameRead read = pendingFrameReads.front();
    pendingFrameReads.erase(pendingFrameReads.begin());
    // The immediate copy is used whenever one was taken, and also when the device has gone since
    // the read started.
    if (read.picture || !device) {
        if (!read.picture || read.picture->isEmpty())
            return false;
        // The caller's image is reallocated only when its size differs. If the allocation leaves
        // it empty, the read is lost.
        if (picture.getWidth() != read.picture->getWidth() || picture.getHeight() != read.picture->getHeight())
            picture.allocate(read.picture->getWidth(), read.picture->getHeight());
        if (picture.isEmpty())
            return false;
        picture.blit(*read.picture, 0, 0);
        return true;
    }
    // An asynchronous read sizes the caller's image to the width and height recorded when the read
    // started.
    if (picture.getWidth() != read.width || picture.getHeight() != read.height)
        picture.allocate(read.width, read.height);
    // The device's copy is taken in any case (without pixels to put it in, it is let go).
    if (!device->finishRead(picture.getPixels(), uint32_t(read.width), uint32_t(read.height))) {
        fatalError("Renderer::takeFrameRead - reading the frame back failed");
        return false;
    }
    return true;
}

int Renderer::getMaxPendingFrameReads() const
{
    // Without a device no asynchronous reads can be queued, though startFrameRead still queues
    // immediate copies.
    return device ? int(platform::Device::kMaxPendingReads) : 0;
}

SmartPtr<RenderTarget> Renderer::wrapDeviceBuffers()
{
    // Without a device, the target is returned empty and unregistered.
    SmartPtr<RenderTarget> target = new RenderTarget(this);
    if (!device)
        return target;
    platform::Surface* color = nullptr;
    if (platform::failed(device->getRenderTarget(&color)) || !color) {
        fatalError("Renderer::getTarget - failed to get target");
    } else {
        target->setTarget(color);
        // The reference the query returned is released once the target has been given the surface.
        color->release();
    }
    platform::Surface* depth = nullptr;
    if (platform::failed(device->getDepthStencilSurface(&depth)) || !depth) {
        fatalError("Renderer::getTarget - failed to get depthStencil");
    } else {
        target->setDepthStencil(depth);
        depth->release();
    }
    // Wrapped targets are registered just like created ones.
    addRenderTarget(target.get());
    return target;
}

void Renderer::addRenderTarget(RenderTarget* target)
{
    if (target)
        renderTargets.add(target);
}

void Renderer::removeRenderTarget(RenderTarget* target)
{
    int removed = 0;
    // Removal moves the last entry into the gap and does not advance, so the moved entry is
    // checked too; list order is not kept. Example: removing B from A, B, C, B leaves A, C with a
    // count of 2.
    for (int i = 0; i < renderTargets.getSize();) {
        if (renderTargets[i] == target) {
            renderTargets[i] = renderTargets[renderTargets.getSize() - 1];
            renderTargets.setSize(renderTargets.getSize() - 1);
            ++removed;
        } else {
            ++i;
        }
    }
    // Finding the target twice or more is fatal, after all its entries are gone. Finding it zero
    // times is silent.
    if (removed >= 2)
        fatalError((String("Renderer::removeRenderTarget - count = ") + removed).getCString());
}

namespace {

RendererRequest createdRequest(RendererRequest::Created what, const void* resource)
{
    RendererRequest request(RendererRequest::CREATE, int(what));
    request.object = resource;
    return request;
}

} // namespace

uint32_t Renderer::createPixelShader(const uint32_t* tokens)
{
    uint32_t handle = 0;
    // 0 is returned when there is no device, no tokens or a failed creation, and deletePixelShader
    // ignores 0.
    if (!device || !tokens || platform::failed(device->createPixelShader(tokens, &handle)))
        return 0;
    return handle;
}

void Renderer::setPixelShader(uint32_t handle)
{
    notify(RendererRequest::PIXEL_SHADER, 0, handle);
    if (device)
        device->setPixelShader(handle);
}

void Renderer::setPixelShaderConstant(int reg, const float* values, int count)
{
    notify(RendererRequest::PIXEL_SHADER_CONSTANT, reg, uint32_t(count));
    // The request is reported even when the arguments are rejected and nothing reaches the device.
    if (device && values && reg >= 0 && count > 0)
        device->setPixelShaderConstant(uint32_t(reg), values, uint32_t(count));
}

void Renderer::deletePixelShader(uint32_t handle)
{
    if (device && handle != 0)
        device->deletePixelShader(handle);
}

SmartPtr<VertexBuffer> Renderer::createVertexBuffer()
{
    SmartPtr<VertexBuffer> buffer = new VertexBuffer(this);
    notify(createdRequest(RendererRequest::VERTEX_BUFFER, buffer.get()));
    return buffer;
}

SmartPtr<IndexBuffer> Renderer::createIndexBuffer()
{
    SmartPtr<IndexBuffer> buffer = new IndexBuffer(this);
    notify(createdRequest(RendererRequest::INDEX_BUFFER, buffer.get()));
    return buffer;
}

SmartPtr<RenderTarget> Renderer::createRenderTarget()
{
    // Render and depth targets are registered with the renderer when created; buffers and textures
    // are not.
    SmartPtr<RenderTarget> target = new RenderTarget(this);
    addRenderTarget(target.get());
    notify(createdRequest(RendererRequest::RENDER_TARGET, target.get()));
    return target;
}

SmartPtr<DepthTarget> Renderer::createDepthTarget()
{
    SmartPtr<DepthTarget> target = new DepthTarget(this);
    addRenderTarget(target.get());
    notify(createdRequest(RendererRequest::DEPTH_TARGET, target.get()));
    return target;
}

SmartPtr<Texture> Renderer::createTexture()
{
    SmartPtr<Texture> texture = new Texture(this);
    notify(createdRequest(RendererRequest::TEXTURE, texture.get()));
    return texture;
}

SmartPtr<SphereTexture> Renderer::createSphereTexture()
{
    SmartPtr<SphereTexture> texture = new SphereTexture(this);
    notify(createdRequest(RendererRequest::SPHERE_TEXTURE, texture.get()));
    return texture;
}

SmartPtr<CubeTexture> Renderer::createCubeTexture()
{
    SmartPtr<CubeTexture> texture = new CubeTexture(this);
    notify(createdRequest(RendererRequest::CUBE_TEXTURE, texture.get()));
    return texture;
}

SmartPtr<Dot3Texture> Renderer::createDot3Texture()
{
    SmartPtr<Dot3Texture> texture = new Dot3Texture(this);
    notify(createdRequest(RendererRequest::DOT3_TEXTURE, texture.get()));
    return texture;
}

SmartPtr<UVBumpTexture> Renderer::createUVBumpTexture()
{
    SmartPtr<UVBumpTexture> texture = new UVBumpTexture(this);
    notify(createdRequest(RendererRequest::UV_BUMP_TEXTURE, texture.get()));
    return texture;
}
