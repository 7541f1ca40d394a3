/*
 * Resets the engine's recorded state to its defaults: render states, texture stage states,
 * transforms, clip planes, lights, material, vertex format and pixel shader. Each state array is
 * zeroed first and the non-zero defaults are written over it, so any state not named here reads 0.
 */
#include "platform/gfx/EngineState.h"

#include "platform/gfx/FloatBits.h"

#include <algorithm>
#include <cstring>

namespace platform {

// autoDepth turns depth testing on, and multisampled turns multisample antialiasing on.
void EngineState::setDefaults(bool autoDepth, bool multisampled)
{
    auto set = [&](RenderStateType s, uint32_t v) { rs[rsIndex(s)] = v; };
    // Float states are stored as their bit pattern through floatToBits, so PointSize holds the
    // bits of 1.0f, not the integer 1.
    std::fill(rs, rs + kRenderStateCount, 0u);
    set(RenderStateType::ZEnable, autoDepth ? 1 : 0);
    set(RenderStateType::ZWriteEnable, 1);
    set(RenderStateType::ZFunc, CmpLessEqual);
    set(RenderStateType::CullMode, CullCcw);
    set(RenderStateType::Lighting, 1);
    set(RenderStateType::ShadeMode, ShadeGouraud);
    set(RenderStateType::FillMode, FillSolid);
    set(RenderStateType::SrcBlend, BlendOne);
    set(RenderStateType::DestBlend, BlendZero);
    set(RenderStateType::BlendOp, BlendOpAdd);
    set(RenderStateType::PointSize, floatToBits(1.0f));
    set(RenderStateType::PointSizeMax, floatToBits(64.0f));
    set(RenderStateType::PointScaleA, floatToBits(1.0f));
    set(RenderStateType::TextureFactor, 0xFFFFFFFFu);
    set(RenderStateType::LocalViewer, 1);
    set(RenderStateType::StencilFail, StencilOpKeep);
    set(RenderStateType::StencilZFail, StencilOpKeep);
    set(RenderStateType::StencilPass, StencilOpKeep);
    set(RenderStateType::StencilFunc, CmpAlways);
    set(RenderStateType::StencilMask, 0xFFFFFFFFu);
    set(RenderStateType::StencilWriteMask, 0xFFFFFFFFu);
    set(RenderStateType::FogEnd, floatToBits(1.0f));
    set(RenderStateType::FogDensity, floatToBits(1.0f));
    set(RenderStateType::AlphaFunc, CmpAlways);
    set(RenderStateType::ColorWriteEnable, 15);
    set(RenderStateType::MultiSampleAntiAlias, multisampled ? 1 : 0);
    for (uint32_t s = 0; s < kStages; ++s) {
        uint32_t* t = tss[s];
        std::fill(t, t + kStageStateCount, 0u);
        auto st = [&](TextureStageStateType k, uint32_t v) { t[tsIndex(k)] = v; };
        st(TextureStageStateType::AddressU, AddressWrap);
        st(TextureStageStateType::AddressV, AddressWrap);
        st(TextureStageStateType::AddressW, AddressWrap);
        st(TextureStageStateType::MagFilter, FilterPoint);
        st(TextureStageStateType::MinFilter, FilterPoint);
        st(TextureStageStateType::MipFilter, FilterNone);
        // Each stage reads the coordinate set numbered like itself.
        st(TextureStageStateType::TexCoordIndex, s);
        // Only stage 0 is active: color modulates the texture with the current color, and alpha
        // takes the texture's. Every later stage is disabled.
        st(TextureStageStateType::ColorOp, s == 0 ? TopModulate : TopDisable);
        st(TextureStageStateType::AlphaOp, s == 0 ? TopSelectArg1 : TopDisable);
        st(TextureStageStateType::ColorArg1, TaTexture);
        st(TextureStageStateType::ColorArg2, TaCurrent);
        st(TextureStageStateType::AlphaArg1, TaTexture);
        st(TextureStageStateType::AlphaArg2, TaCurrent);
    }
    world0 = view = projection = Matrix::identity();
    for (Matrix& t : textureMatrix)
        t = Matrix::identity();
    std::memset(clipPlanes, 0, sizeof clipPlanes);
    // With the light arrays empty, getLight and getLightEnable refuse every index until a light is
    // set or enabled.
    lights.clear();
    lightOn.clear();
    lightSet.clear();
    material = Material{};
    fvf = 0;
    pixelShader = 0;
}

} // namespace platform
