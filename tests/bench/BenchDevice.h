#pragma once

// A headless device for the benchmarks: a 32-bit back buffer with depth-stencil, identity
// transforms, no lighting or culling, no depth writes, blending on.

#include "platform/gfx/Device.h"
#include "platform/gfx/Gfx.h"

namespace bench {

inline platform::Device* createPlainDevice(platform::Gfx* gfx, uint32_t width, uint32_t height)
{
    using namespace platform;
    PresentParameters pp{};
    pp.backBufferWidth = width;
    pp.backBufferHeight = height;
    pp.backBufferFormat = Format::X8R8G8B8;
    pp.windowed = true;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = Format::D24S8;
    Device* device = nullptr;
    if (failed(gfx->createDevice(0, DeviceType::Hal, nullptr, CreateHardwareVertexProcessing, &pp, &device)))
        return nullptr;
    Matrix id = Matrix::identity();
    device->setTransform(TransformView, &id);
    device->setTransform(TransformProjection, &id);
    device->setRenderState(RenderStateType::Lighting, 0);
    device->setRenderState(RenderStateType::CullMode, CullNone);
    device->setRenderState(RenderStateType::ZWriteEnable, 0);
    device->setRenderState(RenderStateType::AlphaBlendEnable, 1);
    return device;
}

} // namespace bench
