#include "render/culling/DrawVisibility.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "render/DeviceMatrix.h"
#include "render/culling/ClipVolume.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Whether an additive draw onto the bound target changes nothing where its colour is black:
// no depth, stencil or alpha is written.
bool blackAddsNothing(platform::Device& device)
{
    using platform::RenderStateType;
    const auto state = [&device](RenderStateType type) {
        uint32_t value = 0;
        device.getRenderState(type, &value);
        return value;
    };
    if (!state(RenderStateType::AlphaBlendEnable) || state(RenderStateType::SrcBlend) != platform::BlendOne ||
        state(RenderStateType::DestBlend) != platform::BlendOne || state(RenderStateType::BlendOp) != platform::BlendOpAdd ||
        (state(RenderStateType::ZEnable) && state(RenderStateType::ZWriteEnable)) ||
        state(RenderStateType::StencilEnable))
        return false;
    if (!(state(RenderStateType::ColorWriteEnable) & platform::ColorWriteAlpha))
        return true;
    platform::Surface* target = nullptr;
    if (platform::failed(device.getRenderTarget(&target)) || !target)
        return false;
    const platform::Format format = target->format();
    target->release();
    return format == platform::Format::X8R8G8B8 || format == platform::Format::R8G8B8 ||
           format == platform::Format::R5G6B5;
}

} // namespace

DrawVisibility::DrawVisibility(platform::Device* device)
{
    if (!device)
        return;
    platform::Matrix world{}, view{}, projection{};
    platform::Viewport port{};
    if (platform::failed(device->getTransform(platform::transformWorld(0), &world)) ||
        platform::failed(device->getTransform(platform::TransformView, &view)) ||
        platform::failed(device->getTransform(platform::TransformProjection, &projection)) ||
        platform::failed(device->getViewport(&port)))
        return;
    toCamera = DeviceMatrix::from(world) * DeviceMatrix::from(view);
    toClip = toCamera * DeviceMatrix::from(projection);
    // The device's float sums and these round apart (by hundredths of a pixel far from the
    // origin), and the first column's and row's pixel centres lie on the left and top edges: a
    // margin of two pixels, and 5 % at least.
    const uint32_t side = std::min(port.width, port.height);
    margin = side > 0 ? std::max(0.05f, 4.0f / float(side)) : 1.0f;
    known = true;

    using platform::RenderStateType;
    const auto state = [device](RenderStateType type) {
        uint32_t value = 0;
        device->getRenderState(type, &value);
        return value;
    };
    const uint32_t table = state(RenderStateType::FogTableMode);
    const uint32_t mode = table != platform::FogNone ? table : state(RenderStateType::FogVertexMode);
    if (!state(RenderStateType::FogEnable) || mode != platform::FogLinear ||
        (state(RenderStateType::FogColor) & 0x00FFFFFFu) != 0 || !blackAddsNothing(*device))
        return;
    float start = 0.0f, end = 0.0f;
    const uint32_t startBits = state(RenderStateType::FogStart), endBits = state(RenderStateType::FogEnd);
    std::memcpy(&start, &startBits, sizeof start);
    std::memcpy(&end, &endBits, sizeof end);
    if (!(end > start) || !std::isfinite(end))
        return;
    // The fog is whole where the depth (or the distance, never less) is past its end: beyond
    // it by a little, for the device's own rounding.
    fogPast = double(end) + 1e-3 * std::max(1.0, std::fabs(double(end)));
    fogCanHide = true;
}

bool DrawVisibility::shows(const float low[3], const float high[3]) const
{
    if (!known)
        return true;
    return ClipVolume::boxReaches(toClip, low, high, margin) && !fogHides(low, high);
}

bool DrawVisibility::fogHides(const float low[3], const float high[3]) const
{
    if (!fogCanHide)
        return false;
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {(corner & 1) ? high[0] : low[0], (corner & 2) ? high[1] : low[1],
                             (corner & 4) ? high[2] : low[2]};
        const double z = p[0] * toCamera.m[0][2] + p[1] * toCamera.m[1][2] + p[2] * toCamera.m[2][2] + toCamera.m[3][2];
        if (!(z >= fogPast))
            return false;
    }
    return true;
}
