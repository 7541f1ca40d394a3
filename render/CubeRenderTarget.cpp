/*
 * Builds a cube render target: a single-level cube texture in the default pool, in the back
 * buffer's colour format, plus a depth-stencil surface with the same edge. setFace then exposes
 * one face's top level as the colour surface. create(int) records the size and rebuilds; the
 * no-argument create rebuilds from the recorded size and selects the last face again.
 */
#include "render/CubeRenderTarget.h"

#include "core/Debug.h"
#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "render/Renderer.h"

CubeRenderTarget::CubeRenderTarget(Renderer* owner) : RenderTarget(owner)
{
    // Without a Renderer the target is not registered, and create leaves it empty because there is
    // no device.
    if (renderer)
        renderer->addRenderTarget(this);
}

CubeRenderTarget::~CubeRenderTarget() { releaseInto(cube); }

platform::BaseTexture* CubeRenderTarget::getD3DTexture() { return cube; }

void CubeRenderTarget::release()
{
    RenderTarget::release();
    releaseInto(cube);
}

void CubeRenderTarget::create(int newEdge)
{
    requestedEdge = newEdge;
    requestedWidth = requestedHeight = newEdge;
    create();
    getTextureFormat();
}

void CubeRenderTarget::create()
{
    release();
    // For example, 96 & 95 is 64, not 0, so 96 is reported, while 64 & 63 is 0.
    if (requestedEdge <= 0 || (requestedEdge & (requestedEdge - 1)) != 0)
        fatalError("CubeRenderTarget:create - size must be power of two");
    platform::Device* device = renderer ? renderer->getDevice() : nullptr;
    if (!device)
        return;
    platform::SurfaceDesc colorDesc{}, depthDesc{};
    SmartPtr<RenderTarget> back = describeDeviceBuffers(colorDesc, depthDesc);
    if (!back)
        return;
    // The cube takes the colour format of the target that describeDeviceBuffers returns.
    const platform::Format colorFormat = back->getTextureFormat().getD3DFormat();

    if (requestedEdge <= 0 ||
        platform::failed(device->createCubeTexture(uint32_t(requestedEdge), 1, platform::UsageRenderTarget,
                                                   colorFormat, platform::Pool::Default, &cube))) {
        cube = nullptr;
        fatalError("CubeRenderTarget::create - couldn't create");
        return;
    }
    // edge changes only once the cube exists, so a failed create keeps the old edge while
    // requestedEdge already holds the new one.
    edge = requestedEdge;
    if (platform::failed(device->createDepthStencilSurface(uint32_t(edge), uint32_t(edge), depthDesc.format,
                                                           depthDesc.multiSampleType, &depthSurface))) {
        depthSurface = nullptr;
        fatalError("CubeRenderTarget::create - depthstencilcreation failed");
    }
    // Selects the earlier face again, so a rebuild keeps drawing into the same face.
    setFace(face);
}

void CubeRenderTarget::setFace(int newFace)
{
    // An out-of-range face is ignored, and the current face surface is kept.
    if (newFace < 0 || newFace > 5)
        return;
    face = newFace;
    // The previous face's surface is released first; with no cube, colorSurface stays null.
    releaseInto(colorSurface);
    if (!cube)
        return;
    if (platform::failed(cube->getCubeMapSurface(platform::CubeFace(face), 0, &colorSurface)) || !colorSurface) {
        colorSurface = nullptr;
        fatalError("CubeRenderTarget::setFace - couldn't get surface");
        return;
    }
    // width and height become the face's edge, so the base target reports the face size.
    width = height = edge;
}
