// The Renderer's states: pending values, what the device was given, the mirror and the frame defaults.

#include "render/RendererInternal.h"

#include "core/Debug.h"
#include "core/MathHelpers.h"
#include "platform/gfx/Device.h"

using rendererInternal::kUnknown;
using rendererInternal::mirroredCull;

namespace {

using platform::RenderStateType;
using platform::TextureStageStateType;

// Device state of each engine render state, and whether the engine value is the device's
// value minus one (comparisons, blend factors, stencil operations, cull, shade and fill).
struct RenderStateMapping {
    RenderStateType type;
    // When set, applyRenderState sends value + 1, so an engine value of 0 reaches the device as 1.
    bool plusOne;
};

// This table is indexed by RenderState, so its entries must follow the engine enumeration in
// order. An entry out of place sends a value to the wrong device state.
const RenderStateMapping kRenderStateMap[RS_COUNT] = {
    {RenderStateType::ZWriteEnable, false},
    {RenderStateType::ZFunc, true},
    {RenderStateType::ZBias, false},
    {RenderStateType::CullMode, true},
    {RenderStateType::Lighting, false},
    {RenderStateType::ShadeMode, true},
    {RenderStateType::FillMode, true},
    {RenderStateType::Ambient, false},
    {RenderStateType::AlphaTestEnable, false},
    {RenderStateType::SrcBlend, true},
    {RenderStateType::DestBlend, true},
    {RenderStateType::AlphaBlendEnable, false},
    {RenderStateType::BlendOp, false},
    {RenderStateType::VertexBlend, false},
    {RenderStateType::IndexedVertexBlendEnable, false},
    {RenderStateType::PointSpriteEnable, false},
    {RenderStateType::PointSize, false},
    {RenderStateType::PointScaleEnable, false},
    {RenderStateType::PointSizeMin, false},
    {RenderStateType::PointSizeMax, false},
    {RenderStateType::PointScaleA, false},
    {RenderStateType::PointScaleB, false},
    {RenderStateType::PointScaleC, false},
    {RenderStateType::TextureFactor, false},
    {RenderStateType::SpecularEnable, false},
    {RenderStateType::ClipPlaneEnable, false},
    {RenderStateType::NormalizeNormals, false},
    {RenderStateType::LocalViewer, false},
    {RenderStateType::StencilEnable, false},
    {RenderStateType::StencilFail, true},
    {RenderStateType::StencilZFail, true},
    {RenderStateType::StencilPass, true},
    {RenderStateType::StencilFunc, true},
    {RenderStateType::StencilRef, false},
    {RenderStateType::StencilMask, false},
    {RenderStateType::StencilWriteMask, false},
    {RenderStateType::FogEnable, false},
    {RenderStateType::FogColor, false},
    {RenderStateType::FogVertexMode, false},
    {RenderStateType::RangeFogEnable, false},
    {RenderStateType::FogStart, false},
    {RenderStateType::FogEnd, false},
    {RenderStateType::AlphaTestEnable, false},
    {RenderStateType::AlphaFunc, true},
    {RenderStateType::AlphaRef, false},
    {RenderStateType::ColorWriteEnable, false},
    {RenderStateType::MultiSampleAntiAlias, false},
};

// This table is indexed by TextureStageState in the same way. mapStageState converts the value,
// and this table names the device state it goes to.
const TextureStageStateType kStageStateMap[TSS_COUNT] = {
    TextureStageStateType::AddressU,      TextureStageStateType::AddressV,
    TextureStageStateType::AddressW,      TextureStageStateType::BorderColor,
    TextureStageStateType::MagFilter,     TextureStageStateType::MinFilter,
    TextureStageStateType::MipFilter,     TextureStageStateType::MipMapLodBias,
    TextureStageStateType::TexCoordIndex, TextureStageStateType::TextureTransformFlags,
    TextureStageStateType::ColorOp,       TextureStageStateType::AlphaOp,
    TextureStageStateType::ColorArg1,     TextureStageStateType::ColorArg2,
    TextureStageStateType::AlphaArg1,     TextureStageStateType::AlphaArg2,
    TextureStageStateType::BumpEnvMat00,  TextureStageStateType::BumpEnvMat01,
    TextureStageStateType::BumpEnvMat10,  TextureStageStateType::BumpEnvMat11,
};

// Converts an engine stage value to the device's encoding. Address modes and colour and alpha
// operations are shifted up by one, the coordinate index carries the stage, and the transform
// flags are rebuilt. Every other state passes through unchanged.
uint32_t mapStageState(int stage, int state, uint32_t value)
{
    switch (state) {
    case TSS_ADDRESSU:
    case TSS_ADDRESSV:
    case TSS_ADDRESSW:
    case TSS_COLOROP:
    case TSS_ALPHAOP:
        return value + 1;
    // Example: for stage 2, a value of 0 gives 2, and a value of 1 gives the camera-space-normal
    // flag combined with 2.
    case TSS_TEXCOORDINDEX:
        // The generation mode above, the stage's own coordinate set below.
        return value * uint32_t(platform::TciCameraSpaceNormal) | uint32_t(stage);
    case TSS_TEXTURETRANSFORMFLAGS:
        // The low three bits pass unchanged, and bit 8 becomes the device's projected flag. For
        // example, 10 (8 + 2) gives 2 with the projected flag set.
        return (value & 7u) | ((value & 8u) ? uint32_t(platform::TtffProjected) : 0u);
    default:
        return value;
    }
}

} // namespace

void Renderer::setRenderState(RenderState state, uint32_t value)
{
    // A state outside the table, or one marked unchangeable, is refused. The observer still hears
    // about it, with the refused flag set.
    const bool accepted = state >= 0 && state < RS_COUNT && changeable[state];
    if (observer) {
        RendererRequest request(RendererRequest::RENDER_STATE, int(state), value);
        request.refused = !accepted;
        notify(request);
    }
    if (!accepted)
        return;
    // Under a mirror the cull mode is flipped on the way in. The pending value is then already the
    // one the device should see, and getRenderState returns the flipped value.
    if (mirror && state == RS_CULLMODE)
        value = mirroredCull(value);
    // Only the pending value changes here; nothing reaches the device until applyRenderStates.
    pendingRenderStates[state] = value;
}

uint32_t Renderer::getRenderState(RenderState state) const
{
    // States out of range read as 0.
    return state >= 0 && state < RS_COUNT ? pendingRenderStates[state] : 0;
}

void Renderer::setTextureState(int stage, TextureStageState state, uint32_t value)
{
    const bool valid = stage >= 0 && stage < STAGE_COUNT && state >= 0 && state < TSS_COUNT;
    if (observer) {
        RendererRequest request(RendererRequest::TEXTURE_STATE, int(state), value);
        request.stage = stage;
        // A valid request is still refused while stage states are locked. It is reported here and
        // then dropped below.
        request.refused = !valid || !changeable[CHANGEABLE_STAGESTATES];
        notify(request);
    }
    if (!valid)
        return;
    if (changeable[CHANGEABLE_STAGESTATES])
        pendingStageStates[stage][state] = value;
}

uint32_t Renderer::getTextureState(int stage, TextureStageState state) const
{
    if (stage < 0 || stage >= STAGE_COUNT || state < 0 || state >= TSS_COUNT)
        return 0;
    return pendingStageStates[stage][state];
}

void Renderer::setStateChangeable(int index, bool on)
{
    // The observer is told even for an index outside the flags, which is then ignored.
    notify(RendererRequest::STATE_CHANGEABLE, index, on ? 1u : 0u);
    if (index >= 0 && index < CHANGEABLE_COUNT)
        changeable[index] = on;
}

bool Renderer::isStateChangeable(int index) const
{
    return index >= 0 && index < CHANGEABLE_COUNT && changeable[index];
}

void Renderer::setMirror(bool on)
{
    notify(RendererRequest::MIRROR, 0, on ? 1u : 0u);
    // Only a change from off to on flips the pending cull, and only while cull mode may change.
    // Turning the mirror off leaves the pending value as it is.
    if (on && !mirror && changeable[RS_CULLMODE])
        pendingRenderStates[RS_CULLMODE] = mirroredCull(pendingRenderStates[RS_CULLMODE]);
    mirror = on;
}

void Renderer::applyRenderStates()
{
    // A state is sent when nothing has been recorded for it since the last reset, or when its
    // pending value differs from what the device was last given.
    for (int i = 0; i < RS_COUNT; ++i)
        if (!renderStateKnown[i] || pendingRenderStates[i] != appliedRenderStates[i])
            applyRenderState(i, pendingRenderStates[i]);
}

void Renderer::applyTextureStates()
{
    // The same rule applies per stage and state. Stages beyond the device's blend stages are
    // dropped in setTextureStateP and stay unknown.
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        for (int i = 0; i < TSS_COUNT; ++i)
            if (!stageStateKnown[stage][i] || pendingStageStates[stage][i] != appliedStageStates[stage][i])
                setTextureStateP(stage, i, pendingStageStates[stage][i]);
}

void Renderer::applyRenderState(int state, uint32_t value)
{
    // Without a device nothing is recorded, so the state stays unknown and is sent by the next
    // applyRenderStates that has a device.
    if (!device || (renderStateKnown[state] && value == appliedRenderStates[state]))
        return;
    const RenderStateMapping& map = kRenderStateMap[state];
    // The engine value is recorded before the plus-one shift, so later comparisons with pending
    // values match.
    appliedRenderStates[state] = value;
    renderStateKnown[state] = true;
    device->setRenderState(map.type, map.plusOne ? value + 1 : value);
}

void Renderer::setTextureStateP(int stage, int state, uint32_t value)
{
    if (!device)
        return;
    // Stages the device cannot blend are refused with a debug message and left unrecorded, so they
    // are retried on every apply.
    if (stage >= caps.maxTextureBlendStages) {
        debugLine("Renderer::setTextureStateP", "Not enough texture blending stages");
        return;
    }
    if (stageStateKnown[stage][state] && value == appliedStageStates[stage][state])
        return;
    appliedStageStates[stage][state] = value;
    stageStateKnown[stage][state] = true;
    device->setTextureStageState(uint32_t(stage), kStageStateMap[state], mapStageState(stage, state, value));
}

void Renderer::resetRenderStates()
{
    // Every state becomes changeable and unknown, so the applyRenderStates at the end sends every
    // default whatever the device held before.
    for (int i = 0; i < RS_COUNT; ++i) {
        changeable[i] = true;
        appliedRenderStates[i] = kUnknown;
        renderStateKnown[i] = false;
    }
    uint32_t* p = pendingRenderStates;
    p[RS_ZWRITEENABLE] = 1;
    p[RS_ZFUNC] = CMP_LESSEQUAL;
    p[RS_ZBIAS] = 0;
    // The default cull is pre-flipped when a mirror is on, matching what setRenderState would
    // store.
    p[RS_CULLMODE] = mirror ? CULL_CW : CULL_CCW;
    p[RS_LIGHTING] = 0;
    p[RS_SHADEMODE] = SHADE_GOURAUD;
    p[RS_FILLMODE] = FILL_SOLID;
    p[RS_AMBIENT] = 0;
    p[RS_ALPHATESTENABLE] = 0;
    p[RS_SRCBLEND] = BLEND_ONE;
    p[RS_DESTBLEND] = BLEND_ONE;
    p[RS_ALPHABLENDENABLE] = 0;
    p[RS_BLENDOP] = BLENDOP_ADD;
    p[RS_VERTEXBLEND] = 0;
    p[RS_INDEXEDVERTEXBLENDENABLE] = 0;
    p[RS_POINTSPRITEENABLE] = 1;
    // Float-valued states are stored through floatToDWord as 32-bit values.
    p[RS_POINTSIZE] = floatToDWord(0.1f);
    p[RS_POINTSCALEENABLE] = 1;
    p[RS_POINTSIZE_MIN] = floatToDWord(0.0f);
    p[RS_POINTSIZE_MAX] = floatToDWord(3000.0f);
    p[RS_POINTSCALE_A] = floatToDWord(0.0f);
    p[RS_POINTSCALE_B] = floatToDWord(0.0f);
    p[RS_POINTSCALE_C] = floatToDWord(1.0f);
    p[RS_TEXTUREFACTOR] = 0xFF000000u;
    p[RS_SPECULARENABLE] = 1;
    p[RS_CLIPPLANEENABLE] = 0;
    p[RS_NORMALIZENORMALS] = 1;
    p[RS_LOCALVIEWER] = 1;
    p[RS_STENCILENABLE] = 0;
    p[RS_STENCILFAIL] = STENCILOP_KEEP;
    p[RS_STENCILZFAIL] = STENCILOP_KEEP;
    p[RS_STENCILPASS] = STENCILOP_KEEP;
    p[RS_STENCILFUNC] = CMP_ALWAYS;
    p[RS_STENCILREF] = 0;
    p[RS_STENCILMASK] = 0xFFFFFFFFu;
    p[RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    p[RS_FOGENABLE] = 0;
    p[RS_FOGCOLOR] = 0;
    p[RS_FOGVERTEXMODE] = FOG_NONE;
    p[RS_RANGEFOGENABLE] = 0;
    p[RS_FOGSTART] = floatToDWord(0.0f);
    p[RS_FOGEND] = floatToDWord(0.0f);
    p[RS_ALPHATESTENABLE2] = 0;
    p[RS_ALPHAFUNC] = CMP_ALWAYS;
    p[RS_ALPHAREF] = 0;
    p[RS_COLORWRITEENABLE] = 15;
    // Anti-aliasing defaults to on only when the window was created with a multisample type.
    // windowDesc must be set before a reset.
    p[RS_MULTISAMPLEANTIALIAS] = windowDesc->multiSampleType != 0 ? 1 : 0;
    applyRenderStates();
}

void Renderer::resetTextureStates()
{
    // Texture binding and stage states are both unlocked, and every stage's applied values are
    // forgotten, so applyTextureStates resends all defaults.
    notify(RendererRequest::RESET_TEXTURE_STATES);
    changeable[CHANGEABLE_TEXTURE] = true;
    changeable[CHANGEABLE_STAGESTATES] = true;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        uint32_t* p = pendingStageStates[stage];
        for (int i = 0; i < TSS_COUNT; ++i) {
            appliedStageStates[stage][i] = kUnknown;
            stageStateKnown[stage][i] = false;
        }
        p[TSS_ADDRESSU] = TADDRESS_WRAP;
        p[TSS_ADDRESSV] = TADDRESS_WRAP;
        p[TSS_ADDRESSW] = TADDRESS_WRAP;
        p[TSS_BORDERCOLOR] = 0xFF000000u;
        p[TSS_MAGFILTER] = TEXF_LINEAR;
        p[TSS_MINFILTER] = TEXF_LINEAR;
        p[TSS_MIPFILTER] = TEXF_LINEAR;
        p[TSS_MIPMAPLODBIAS] = floatToDWord(0.0f);
        p[TSS_TEXCOORDINDEX] = TCI_PASSTHRU;
        p[TSS_TEXTURETRANSFORMFLAGS] = TTFF_DISABLE;
        // Only stage 0 is active by default: its colour is modulated and its alpha taken from
        // argument 1. Later stages start with both operations disabled.
        p[TSS_COLOROP] = stage == 0 ? TOP_MODULATE : TOP_DISABLE;
        p[TSS_ALPHAOP] = stage == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        p[TSS_COLORARG1] = TA_TEXTURE;
        p[TSS_COLORARG2] = TA_CURRENT;
        p[TSS_ALPHAARG1] = TA_TEXTURE;
        p[TSS_ALPHAARG2] = TA_CURRENT;
        p[TSS_BUMPENVMAT00] = floatToDWord(1.0f);
        p[TSS_BUMPENVMAT01] = floatToDWord(0.0f);
        p[TSS_BUMPENVMAT10] = floatToDWord(0.0f);
        p[TSS_BUMPENVMAT11] = floatToDWord(1.0f);
    }
    applyTextureStates();
}
