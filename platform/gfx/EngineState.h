#pragma once

#include "platform/gfx/GfxTypes.h"

#include <vector>

namespace platform {

class BaseTexture;
class IndexBuffer;
class VertexBuffer;

constexpr uint32_t kRenderStateCount = static_cast<uint32_t>(RenderStateType::Count);
constexpr uint32_t kStageStateCount = static_cast<uint32_t>(TextureStageStateType::Count);
constexpr uint32_t kStages = 8;

inline uint32_t rsIndex(RenderStateType s) { return static_cast<uint32_t>(s); }
inline uint32_t tsIndex(TextureStageStateType s) { return static_cast<uint32_t>(s); }

// What the engine has set on the device, as it set it: the states, transforms, lights, material,
// bound textures and streams. Nothing here says what GL holds (see GlStateCache); the builders
// of the generated programs and their uniforms read only this.
struct EngineState {
    uint32_t rs[kRenderStateCount] = {};
    uint32_t tss[kStages][kStageStateCount] = {};
    Matrix world0 = Matrix::identity();
    Matrix view = Matrix::identity();
    Matrix projection = Matrix::identity();
    Matrix textureMatrix[kStages] = {Matrix::identity(), Matrix::identity(), Matrix::identity(), Matrix::identity(),
                                     Matrix::identity(), Matrix::identity(), Matrix::identity(), Matrix::identity()};
    Viewport viewport{};
    float clipPlanes[6][4] = {};
    std::vector<Light> lights;
    std::vector<bool> lightOn;
    std::vector<bool> lightSet;
    Material material{};
    BaseTexture* textures[kStages] = {}; // references held

    VertexBuffer* stream = nullptr; // reference held
    uint32_t stride = 0;
    uint32_t fvf = 0;
    IndexBuffer* indices = nullptr; // reference held
    uint32_t baseVertex = 0;

    uint32_t pixelShader = 0; // handle, 0 for none
    float psConst[8][4] = {};

    uint32_t render(RenderStateType s) const { return rs[rsIndex(s)]; }
    uint32_t stage(uint32_t s, TextureStageStateType t) const { return tss[s][tsIndex(t)]; }

    // The matrix a transform type names; null for types not kept here.
    Matrix* transform(uint32_t t)
    {
        if (t == TransformView)
            return &view;
        if (t == TransformProjection)
            return &projection;
        if (t >= TransformTexture0 && t < TransformTexture0 + kStages)
            return &textureMatrix[t - TransformTexture0];
        if (t == transformWorld(0))
            return &world0;
        return nullptr;
    }

    // The states of a new or reset device.
    void setDefaults(bool autoDepth, bool multisampled);
};

} // namespace platform
