#pragma once

#include "render/culling/CullingCache.h"

#include <vector>

class IndexBuffer;
class VertexBuffer;
namespace platform {
class Device;
}

// Why a triangle list drawn at once reaches the device in part or not at all: only what can
// change a pixel under the device's transforms and states as the draw uses them (DrawVisibility)
// is handed on. The whole list goes when the box around its vertex buffer can show; a long list
// then goes in the runs of ChunkBounds::TRIANGLES triangles whose boxes can show, in their order.
// Boxes come from the cache, measured where VertexPositions places the vertices. The Renderer
// owns one and draws the runs it is given.
class ViewCulling {
public:
    struct Run {
        int first;
        int count;
    };

    // The runs of triangles first .. first + count - 1 to draw (none when nothing shows). Valid
    // until the next call.
    const std::vector<Run>& runsToDraw(platform::Device* device, VertexBuffer& vb, IndexBuffer& ib, int first,
                                       int count);
    void newScene() { cache.newScene(); }

private:
    CullingCache cache;
    std::vector<Run> runs;
};
