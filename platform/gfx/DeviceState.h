#pragma once

// The device's own record, shared by the files the device is spread over (Device.cpp: life,
// frames and targets; DeviceStates.cpp: the state setters; DeviceResources.cpp: textures,
// surfaces and buffers; DeviceDraw.cpp: streams, pixel shaders and drawing). Not for other users.

#include "platform/gfx/Device.h"
#include "platform/gfx/EngineState.h"
#include "platform/gfx/FfpKey.h"
#include "platform/gfx/FenceKeeper.h"
#include "platform/gfx/FfpProgramCache.h"
#include "platform/gfx/FillCounter.h"
#include "platform/gfx/FlushPacer.h"
#include "platform/gfx/GlStateCache.h"
#include "platform/gfx/SceneBudget.h"
#include "platform/gfx/UniformStream.h"

#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

struct SDL_Window;

namespace platform {

class GlContext;

// What changed in the engine's states since the last draw applied them.
struct DeviceDirty {
    bool key = true;              // the program's key
    bool vertexUniforms = true;   // the vertex program's uniform block
    bool fragmentUniforms = true; // the fragment program's uniform block
    bool raster = true;           // fixed-function GL states
    bool layout = true;   // vertex attribute pointers
    bool sampler[kStages] = {true, true, true, true, true, true, true, true};

    void all()
    {
        *this = DeviceDirty{};
    }
    void uniforms()
    {
        vertexUniforms = fragmentUniforms = true;
    }
};

struct Device::State : EngineState {
    Gfx* gfx = nullptr;
    GlContext* ctx = nullptr;
    SDL_Window* window = nullptr;
    PresentParameters pp{};
    uint32_t behaviorFlags = 0;

    Surface* backColor = nullptr;
    Surface* backDepth = nullptr;
    Surface* color = nullptr; // bound target (references held)
    Surface* depth = nullptr;
    std::map<std::pair<Surface*, Surface*>, unsigned> fbos;
    unsigned boundFbo = 0;
    unsigned scratchFbo = 0;

    std::vector<bool> pixelShaders; // handle - 1 -> alive

    // Read-backs under way (oldest first) and pixel buffers free for the next ones.
    struct PendingRead {
        unsigned buffer = 0;
        void* fence = nullptr;
        uint32_t width = 0, height = 0;
        bool opaque = false; // an X8 format: alpha reads as 0xFF
    };
    std::vector<PendingRead> reads;
    std::vector<std::pair<unsigned, size_t>> spareReadBuffers; // name, size in bytes

    enum class Coop { Ok, Lost, NotReset } coop = Coop::Ok;
    uint32_t lostQueries = 0;
    uint32_t failResets = 0;

    DeviceCallHook hook;
    bool halfPixel = true;
    bool clipControl = true;
    DeviceStats stats;
    FillCounter fill;
    FlushPacer pacer;
    FenceKeeper keeper;
    bool drawnSinceHold = false; // a draw, clear or copy since the keeper last held a scene
    SceneBudget budget; // what the scene since the last hold may have binned
    // The program, a texture or a sampler changed since the last draw: the driver sets its
    // sampler views again at the next one.
    bool viewsChanged = true;
    unsigned drawFbo = 0;        // the framebuffer GL draws into
    std::unordered_set<Resource*> live;

    // GL objects, the program in use and what GL was last given.
    unsigned vao = 0;
    UniformStream uniformStream;
    // The part of the stream each block's binding point was last given (~0u: none), and the
    // stream's storage then.
    struct BlockBinding {
        uint32_t offset = ~0u;
        uint32_t generation = 0;
    };
    BlockBinding vertexBlock, fragmentBlock;
    unsigned samplers[kStages] = {};
    FfpProgramCache programs;
    FfpKey key;
    unsigned program = 0;
    GlStateCache gl;
    DeviceDirty dirty;

    // Binds `fbo` for drawing (target 0: GL_FRAMEBUFFER; or GL_DRAW_FRAMEBUFFER). When the drawing
    // moves to another framebuffer the driver hands the scene drawn so far to the rasteriser:
    // the keeper holds that scene's fence first.
    void bindDrawFramebuffer(unsigned fbo, unsigned target = 0);
    // Holds the fence of what was drawn since the last hold, if anything was.
    void holdScene();
    // Issues a draw of `primitives` starting at primitive `first` (of the bound indices, or of
    // the stream), within the scene budget: the scene so far is handed over first when the draw
    // could make the driver hand it over by itself, and a draw too big for a scene goes in
    // pieces.
    void drawWithinBudget(PrimitiveType type, uint32_t first, uint32_t primitives, bool indexed);

    // Clears the bound framebuffer with every write mask open; the next draw sets its own masks again.
    void clearBound(unsigned bits, const float* rgba, double z, int stencil);

    // (Re)allocates a renderbuffer surface's storage from its format, size and sample count.
    static void allocateRenderbuffer(const Surface* s);

    // Fills a new texture in: `faces` images (1, or the 6 of a cube) of `levels` levels each (0 or
    // too many: the full chain), GL storage unless it lives in system memory, and a surface for every
    // image level.
    static void buildTexture(Device* device, BaseTexture* t, uint32_t faces, uint32_t width, uint32_t height,
                             uint32_t levels, uint32_t usage, Format format, Pool pool);

    // The draw-time steps of Device::prepareDraw, each for one group of state.
    void uploadStream();
    void applyProgram();
    void applyTextures();
    void applyUniforms();
    // Binds `block` (of `size` bytes) at `binding` from the stream, unless it is bound already.
    void bindBlock(BlockBinding& bound, unsigned binding, const void* block, uint32_t size);
};

// Points `slot` at `value`, taking a reference to the new object before dropping the old one's.
template <class T> void replaceRef(T*& slot, T* value)
{
    if (value)
        value->addRef();
    if (slot)
        slot->release();
    slot = value;
}

template <class T> void dropRef(T*& slot) { replaceRef(slot, static_cast<T*>(nullptr)); }

} // namespace platform

// Reports a call to the counting hook, if one is set.
#define HOOK(call, a, b, v)                                                                                            \
    do {                                                                                                               \
        if (m->hook)                                                                                                   \
            m->hook(DeviceCall::call, (a), (b), (v));                                                                  \
    } while (0)
