#pragma once

#include "render/culling/CullBox.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class IndexBuffer;
class VertexBuffer;

// The boxes the culler measured (ChunkBounds), kept by the versions of the buffers they were
// measured from. A version names one buffer's contents (BufferVersion), so a write to either
// buffer makes a new key and no stale box is ever found. What was not asked for in the last
// kKeptScenes scenes goes (among it the boxes of contents since rewritten).
class CullingCache {
public:
    static constexpr std::uint64_t kKeptScenes = 128;

    // The box around every vertex of vb.
    const CullBox& bufferBox(VertexBuffer& vb);
    // The boxes of the runs of triangles first .. first + count - 1 of ib drawn from vb
    // (ChunkBounds::ofRuns).
    const std::vector<CullBox>& runBoxes(VertexBuffer& vb, IndexBuffer& ib, int first, int count);
    // A scene begins: now and then, what has not been asked for in a while goes.
    void newScene();
    std::size_t size() const { return buffers.size() + runs.size(); }

private:
    struct RunsKey {
        std::uint64_t vertices;
        std::uint64_t indices;
        int first;
        int count;
        bool operator==(const RunsKey& o) const
        {
            return vertices == o.vertices && indices == o.indices && first == o.first && count == o.count;
        }
    };
    struct RunsKeyHash {
        std::size_t operator()(const RunsKey& k) const;
    };
    template <class T>
    struct Kept {
        T value;
        std::uint64_t lastScene;
    };

    std::unordered_map<std::uint64_t, Kept<CullBox>> buffers;
    std::unordered_map<RunsKey, Kept<std::vector<CullBox>>, RunsKeyHash> runs;
    std::uint64_t scene = 0;
};
