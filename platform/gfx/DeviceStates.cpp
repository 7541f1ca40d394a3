// The device's state setters and getters: render and stage states, transforms, clip planes,
// lights, material and the textures on the stages. Each marks what the next draw must apply.

#include "platform/gfx/DeviceState.h"

#include "platform/gfx/BaseTexture.h"

#include <cstring>

namespace platform {

// The hook is told of every call before any check, including out-of-range or unchanged ones. A
// value already held returns without marking anything, so repeated calls add no work at the next
// draw. The switch marks what the state feeds: the program key, one or both uniform blocks, or, by
// default, fixed-function raster state.
HResult Device::setRenderState(RenderStateType state, uint32_t value)
{
    const uint32_t i = rsIndex(state);
    HOOK(SetRenderState, i, 0, value);
    if (i >= kRenderStateCount)
        return HResult::InvalidCall;
    if (m->rs[i] == value)
        return HResult::Ok;
    m->rs[i] = value;
    switch (state) {
    case RenderStateType::Lighting:
    case RenderStateType::FogEnable:
    case RenderStateType::FogVertexMode:
    case RenderStateType::FogTableMode:
    case RenderStateType::RangeFogEnable:
    case RenderStateType::SpecularEnable:
    case RenderStateType::ShadeMode:
    case RenderStateType::AlphaTestEnable:
    case RenderStateType::AlphaFunc:
        m->dirty.key = true;
        break;
    // This state feeds both the program and the fixed-function state, so both are marked.
    case RenderStateType::ClipPlaneEnable:
        m->dirty.key = true;
        m->dirty.raster = true;
        break;
    case RenderStateType::Ambient:
    case RenderStateType::ZBias: // the vertex program moves the depth
        m->dirty.vertexUniforms = true;
        break;
    // Both uniform blocks are marked for the fog range and density.
    case RenderStateType::FogStart:
    case RenderStateType::FogEnd:
    case RenderStateType::FogDensity:
        m->dirty.uniforms();
        break;
    case RenderStateType::FogColor:
    case RenderStateType::TextureFactor:
    case RenderStateType::AlphaRef:
        m->dirty.fragmentUniforms = true;
        break;
    default:
        m->dirty.raster = true;
    }
    return HResult::Ok;
}

HResult Device::getRenderState(RenderStateType state, uint32_t* value) const
{
    const uint32_t i = rsIndex(state);
    if (i >= kRenderStateCount || !value)
        return HResult::InvalidCall;
    *value = m->rs[i];
    return HResult::Ok;
}

// Stages run 0 to 7. Filtering and addressing mark only that stage's sampler, and bump-environment
// values mark fragment uniforms. Every other stage state, such as the ops, arguments and
// coordinate index, changes the program key.
HResult Device::setTextureStageState(uint32_t stage, TextureStageStateType state, uint32_t value)
{
    const uint32_t i = tsIndex(state);
    HOOK(SetTextureStageState, stage, i, value);
    if (stage >= 8 || i >= kStageStateCount)
        return HResult::InvalidCall;
    if (m->tss[stage][i] == value)
        return HResult::Ok;
    m->tss[stage][i] = value;
    switch (state) {
    case TextureStageStateType::AddressU:
    case TextureStageStateType::AddressV:
    case TextureStageStateType::AddressW:
    case TextureStageStateType::BorderColor:
    case TextureStageStateType::MagFilter:
    case TextureStageStateType::MinFilter:
    case TextureStageStateType::MipFilter:
    case TextureStageStateType::MipMapLodBias:
        m->dirty.sampler[stage] = true;
        break;
    case TextureStageStateType::BumpEnvMat00:
    case TextureStageStateType::BumpEnvMat01:
    case TextureStageStateType::BumpEnvMat10:
    case TextureStageStateType::BumpEnvMat11:
    case TextureStageStateType::BumpEnvLScale:
    case TextureStageStateType::BumpEnvLOffset:
        m->dirty.fragmentUniforms = true;
        break;
    default:
        m->dirty.key = true;
    }
    return HResult::Ok;
}

HResult Device::getTextureStageState(uint32_t stage, TextureStageStateType state, uint32_t* value) const
{
    const uint32_t i = tsIndex(state);
    if (stage >= 8 || i >= kStageStateCount || !value)
        return HResult::InvalidCall;
    *value = m->tss[stage][i];
    return HResult::Ok;
}

HResult Device::setTransform(uint32_t t, const Matrix* matrix)
{
    HOOK(SetTransform, t, 0, 0);
    if (!matrix)
        return HResult::InvalidCall;
    // transform returns the stored matrix for the index, or null where none is kept. Besides world
    // matrices 1 to 255, an index without a slot is refused.
    Matrix* slot = m->transform(t);
    // Other world matrices are accepted and have no effect: vertex blending is not used.
    if (!slot)
        return t > transformWorld(0) && t <= transformWorld(255) ? HResult::Ok : HResult::InvalidCall;
    // The same matrix again (a restored state) changes nothing the programs read.
    if (std::memcmp(slot, matrix, sizeof *matrix) == 0)
        return HResult::Ok;
    *slot = *matrix;
    m->dirty.vertexUniforms = true;
    return HResult::Ok;
}

// World matrices 1 to 255 have no slot, so reading one is refused even though setting it returned
// Ok.
HResult Device::getTransform(uint32_t t, Matrix* matrix) const
{
    const Matrix* slot = m->transform(t);
    if (!matrix || !slot)
        return HResult::InvalidCall;
    *matrix = *slot;
    return HResult::Ok;
}

// Planes 0 to 5, four floats each. Unlike setTransform, an unchanged plane still marks vertex
// uniforms.
HResult Device::setClipPlane(uint32_t index, const float* plane)
{
    HOOK(SetClipPlane, index, 0, 0);
    if (index >= 6 || !plane)
        return HResult::InvalidCall;
    std::memcpy(m->clipPlanes[index], plane, sizeof(float) * 4);
    m->dirty.vertexUniforms = true;
    return HResult::Ok;
}

HResult Device::getClipPlane(uint32_t index, float* plane) const
{
    if (index >= 6 || !plane)
        return HResult::InvalidCall;
    std::memcpy(plane, m->clipPlanes[index], sizeof(float) * 4);
    return HResult::Ok;
}

// Indices up to 65535 are accepted. The three arrays grow to index + 1, with new entries unset and
// off, so setting light 10 first makes 11 entries. Setting a light does not enable it.
HResult Device::setLight(uint32_t index, const Light* light)
{
    HOOK(SetLight, index, 0, 0);
    if (!light || index > 0xFFFF)
        return HResult::InvalidCall;
    if (index >= m->lights.size()) {
        m->lights.resize(index + 1);
        m->lightOn.resize(index + 1, false);
        m->lightSet.resize(index + 1, false);
    }
    m->lights[index] = *light;
    m->lightSet[index] = true;
    m->dirty.key = m->dirty.vertexUniforms = true;
    return HResult::Ok;
}

// An index inside the arrays but never set, such as one created by growth, is refused.
HResult Device::getLight(uint32_t index, Light* light) const
{
    if (!light || index >= m->lights.size() || !m->lightSet[index])
        return HResult::InvalidCall;
    *light = m->lights[index];
    return HResult::Ok;
}

// Enabling or disabling an index never set gives it the default light and marks it set, so
// getLight then succeeds. The second block covers entries that already existed from an earlier
// growth.
HResult Device::lightEnable(uint32_t index, bool enable)
{
    HOOK(LightEnable, index, 0, enable ? 1 : 0);
    if (index > 0xFFFF)
        return HResult::InvalidCall;
    if (index >= m->lights.size()) {
        // Enabling a light never set gives the default white directional light.
        Light def{};
        def.type = LightType::Directional;
        def.diffuse = {1, 1, 1, 0};
        def.direction = {0, 0, 1};
        def.range = 1e19f;
        m->lights.resize(index + 1, def);
        m->lightOn.resize(index + 1, false);
        m->lightSet.resize(index + 1, false);
    }
    if (!m->lightSet[index]) {
        Light& def = m->lights[index];
        def = Light{};
        def.type = LightType::Directional;
        def.diffuse = {1, 1, 1, 0};
        def.direction = {0, 0, 1};
        def.range = 1e19f;
        m->lightSet[index] = true;
    }
    m->lightOn[index] = enable;
    m->dirty.key = m->dirty.vertexUniforms = true;
    return HResult::Ok;
}

// Any index inside the arrays answers, including one never set, which reads as off.
HResult Device::getLightEnable(uint32_t index, bool* enable) const
{
    if (!enable || index >= m->lights.size())
        return HResult::InvalidCall;
    *enable = m->lightOn[index];
    return HResult::Ok;
}

// Copied whole; vertex uniforms are marked even for an unchanged material.
HResult Device::setMaterial(const Material* material)
{
    HOOK(SetMaterial, 0, 0, 0);
    if (!material)
        return HResult::InvalidCall;
    m->material = *material;
    m->dirty.vertexUniforms = true;
    return HResult::Ok;
}

HResult Device::getMaterial(Material* material) const
{
    if (!material)
        return HResult::InvalidCall;
    *material = m->material;
    return HResult::Ok;
}

// The same texture again returns early, so no reference is taken or dropped. A change marks the
// key, fragment uniforms and that stage's sampler.
HResult Device::setTexture(uint32_t stage, BaseTexture* texture)
{
    HOOK(SetTexture, stage, 0, 0);
    if (stage >= 8)
        return HResult::InvalidCall;
    if (m->textures[stage] == texture)
        return HResult::Ok;
    replaceRef(m->textures[stage], texture);
    m->dirty.key = m->dirty.fragmentUniforms = true;
    m->dirty.sampler[stage] = true;
    return HResult::Ok;
}

// The caller gets its own reference and must release it; an empty stage gives null with no
// reference taken.
HResult Device::getTexture(uint32_t stage, BaseTexture** texture) const
{
    if (stage >= 8 || !texture)
        return HResult::InvalidCall;
    *texture = m->textures[stage];
    if (*texture)
        (*texture)->addRef();
    return HResult::Ok;
}

} // namespace platform
