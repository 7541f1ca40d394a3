/*
 * Chooses the triangle runs to draw. A single whole-buffer test can reject the draw outright, and
 * short lists go whole. Lists of at least four runs are split at their run boxes, and neighbouring
 * runs that show are merged into one draw.
 */
#include "render/culling/ViewCulling.h"

#include "render/culling/ChunkBounds.h"
#include "render/culling/DrawVisibility.h"

#include <algorithm>

const std::vector<ViewCulling::Run>& ViewCulling::runsToDraw(platform::Device* device, VertexBuffer& vb,
                                                             IndexBuffer& ib, int first, int count)
{
    runs.clear();
    const DrawVisibility visibility(device);
    const CullBox& whole = cache.bufferBox(vb);
    if (whole.known() && !visibility.shows(whole.low, whole.high))
        return runs;
    const std::vector<CullBox>* boxes =
        count >= 4 * ChunkBounds::TRIANGLES ? &cache.runBoxes(vb, ib, first, count) : nullptr;
    if (!boxes || boxes->empty()) {
        runs.push_back({first, count});
        return runs;
    }
    int runStart = -1;
    // The extra step past the last box has no box, so it closes any open run. With first 0, count
    // 1100 and box 2 of 5 hidden, the runs are {0, 512} and {768, 332}.
    for (int c = 0; c <= int(boxes->size()); ++c) {
        const CullBox* box = c < int(boxes->size()) ? &(*boxes)[size_t(c)] : nullptr;
        const bool shows = box && (!box->known() || visibility.shows(box->low, box->high));
        if (shows && runStart < 0)
            runStart = c;
        if (!shows && runStart >= 0) {
            const int from = first + runStart * ChunkBounds::TRIANGLES;
            const int to = std::min(first + c * ChunkBounds::TRIANGLES, first + count);
            runs.push_back({from, to - from});
            runStart = -1;
        }
    }
    return runs;
}
