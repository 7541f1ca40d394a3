/*
 * Computes the byte bounds the header describes: bins as 64-pixel tiles rounded up, a draw's cost,
 * how many primitives a fresh scene takes, and a running total per scene.
 */
#include "platform/gfx/SceneBudget.h"

namespace platform {

uint64_t SceneBudget::bins(uint32_t width, uint32_t height)
{
    // Example: 800 x 600 gives 13 x 10 = 130 bins.
    return ((uint64_t(width) + 63) / 64) * ((uint64_t(height) + 63) / 64);
}

uint64_t SceneBudget::drawBytes(uint64_t primitives, uint64_t bins)
{
    return kDrawBytes + primitives * (kPrimitiveBytes + bins * kBinBytesPerPrimitive);
}

uint64_t SceneBudget::primitivesThatFit(uint64_t bins)
{
    const uint64_t fixed = bins * kBinBytes + kDrawBytes;
    const uint64_t each = kPrimitiveBytes + bins * kBinBytesPerPrimitive;
    return fixed + each >= kLimit ? 1 : (kLimit - fixed) / each;
}

void SceneBudget::add(uint64_t bytes, uint64_t bins)
{
    // The first draw of a scene also charges the per-bin command blocks, once.
    if (used == 0)
        used = bins * kBinBytes;
    used += bytes;
}

} // namespace platform
