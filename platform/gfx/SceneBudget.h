#pragma once

#include <cstdint>

namespace platform {

// How much a scene of the software rasteriser may take before the device hands it over.
//
// Mesa's llvmpipe (22.3) hands a scene to its threads by itself, in the middle of a draw, when
// the scene's binned data would pass 36 MB (LP_SCENE_MAX_SIZE in lp_scene.h). That scene is
// never held (FenceKeeper): the device's next hold refers to the scene begun after it. So the
// device counts an upper bound of what each draw can bin and hands the scene over itself,
// held, before a draw that could reach the limit; a draw too big for a fresh scene goes in
// pieces. (The driver's other limit, 64 MB of resources a scene samples, counts buffers only:
// a texture's size reads as 0, and the device samples no buffers.)
//
// The bounds follow the driver's allocations, made from 64 KB blocks; an allocation that does
// not fit a block's rest leaves that rest unused, at most its own size:
// - a draw: its fragment state (a jit context of about 33 KB) and constants, under 40 KB,
//   counted twice for the block end it may leave;
// - a primitive: its setup record (16 bytes, then the position's and up to 16 inputs' values
//   and gradients, 3 x 17 x 16 bytes, and up to 8 plane equations of 24 bytes: 1,040 bytes
//   with alignment) and, in each 64 x 64 bin of the target it may touch (every one: its extent
//   is not known here), a state and a command, in blocks of 29 commands (280 bytes);
// - a scene: a partly filled command block in each bin.
// Records under 1.1 KB leave under 2 % of a block unused: those bounds have 2 % added.
class SceneBudget {
public:
    static constexpr uint64_t kLimit = 32ull << 20; // of the driver's 36 MB
    static constexpr uint64_t kDrawBytes = 2 * (40 << 10);
    static constexpr uint64_t kPrimitiveBytes = 1088;
    static constexpr uint64_t kBinBytesPerPrimitive = 20;
    static constexpr uint64_t kBinBytes = 300;

    // Bins of a target of that size.
    static uint64_t bins(uint32_t width, uint32_t height);
    // What a draw of `primitives` can bin into a target of `bins` bins.
    static uint64_t drawBytes(uint64_t primitives, uint64_t bins);
    // The most primitives one draw may have in a fresh scene (at least 1).
    static uint64_t primitivesThatFit(uint64_t bins);

    // Whether a draw of `bytes` (drawBytes) could take the scene past the limit: the scene is
    // to be handed over first. An empty scene takes any draw.
    bool wouldOverflow(uint64_t bytes) const { return used != 0 && used + bytes > kLimit; }
    void add(uint64_t bytes, uint64_t bins);
    // The scene was handed over.
    void reset() { used = 0; }
    uint64_t usedBytes() const { return used; }

private:
    uint64_t used = 0;
};

} // namespace platform
