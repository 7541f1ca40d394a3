#pragma once

#include "platform/gfx/EngineState.h"

namespace platform {

// What GL holds, as far as the device set it: fixed-function raster states, each stage's sampler
// object, the textures on the units, the program and the vertex layout. Each apply function
// takes one group of the engine's states, turns it into GL terms and calls GL only for what
// differs from what GL already has. A context that others may have touched (a reset, a clear
// that opened the write masks) is told so with forget... calls.
class GlStateCache {
public:
    // Raster groups.
    void applyDepth(const EngineState& st, bool hasDepthBuffer);
    void applyBlend(const EngineState& st);
    void applyCullAndFill(const EngineState& st);
    void applyStencil(const EngineState& st);
    void applyColorMask(const EngineState& st);
    void applyMultisample(const EngineState& st);
    void applyClipPlanes(const EngineState& st);
    // All of the above.
    void applyRaster(const EngineState& st, bool hasDepthBuffer);

    // Sampler object `sampler` of unit `unit` from the stage's states.
    void applySampler(uint32_t unit, unsigned sampler, const uint32_t* stageStates, bool depthCompare,
                      bool mirrorClamp);
    // True when the unit was given another texture.
    bool bindTexture(uint32_t unit, unsigned target, unsigned name);
    void useProgram(unsigned program);
    // Attribute pointers of the vertex format into `buffer` (bound to the array target).
    void applyLayout(uint32_t fvf, uint32_t stride, unsigned buffer);
    bool layoutIs(unsigned buffer) const { return m_layoutBuffer == buffer; }
    void bindIndexBuffer(unsigned buffer);

    // A clear left every write mask open.
    void forgetWriteMasks();
    // GL objects going away: what named them is no longer known.
    void forgetObjects(unsigned texture, unsigned buffer);
    // The raster states GL holds are no longer known (a reset).
    void forgetRaster();

private:
    struct Raster {
        int depthTest = -1, depthMask = -1, blend = -1, cull = -1, stencil = -1, multisample = -1;
        unsigned depthFunc = 0, blendSrc = 0, blendDst = 0, blendEq = 0, cullFace = 0, polygonMode = 0;
        unsigned stencilFunc = 0, sFail = 0, sZFail = 0, sPass = 0;
        uint32_t stencilRef = 0xFFFFFFFF, stencilMask = 0, stencilWrite = 0xFFFFFFFE;
        uint32_t colorMask = 0xFF;
        uint32_t clipMask = 0xFF;
    };
    // What each sampler object was last given (-1: never).
    struct Sampler {
        int wrapS = -1, wrapT = -1, wrapR = -1, mag = -1, min = -1, compare = -1;
        float border[4] = {-1, -1, -1, -1};
        float lodBias = -1e30f;
    };
    struct Unit {
        unsigned target = 0;
        unsigned name = 0;
    };

    Raster m_raster;
    Sampler m_samplers[kStages];
    Unit m_units[kStages];
    unsigned m_program = 0;
    unsigned m_layoutBuffer = 0;
    unsigned m_indexBuffer = 0;
};

} // namespace platform
