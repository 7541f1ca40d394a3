#pragma once

#include "platform/gfx/EngineState.h"
#include "platform/gfx/FfpKey.h"
#include "platform/gfx/ShaderGenerator.h"

namespace platform {

// What the builders need besides the engine's states: facts about the device.
struct FfpDeviceFacts {
    uint32_t maxActiveLights = 8;
    bool clipControl = true; // depth 0..1 by GL's clip control (else the programs remap it)
    bool halfPixel = true;   // D3D pixel centres at integer coordinates
    uint32_t depthBits = 0;  // of the bound depth buffer's format as asked for (0: none bound)
};

// Pure functions from the engine's states to what the generated programs take: the key that
// selects (and generates) a program, and the values of its two uniform blocks. No GL calls.
class FfpBuilder {
public:
    static FfpKey key(const EngineState& state, const FfpDeviceFacts& facts);
    // The values of the vertex program's block; `key` is the program's own (its light order
    // decides which values go where).
    static void vertexUniforms(const EngineState& state, const FfpKey& key, const FfpDeviceFacts& facts,
                               FfpVertexUniforms& out);
    // The values of the fragment program's block.
    static void fragmentUniforms(const EngineState& state, FfpFragmentUniforms& out);

    // Whether a stage's operations read its texture at all.
    static bool stageReadsTexture(const uint32_t* stageStates);
    // The kind of lookup a bound texture needs (none for an empty stage or a system-memory texture).
    static uint32_t textureKind(const BaseTexture* texture);
};

} // namespace platform
