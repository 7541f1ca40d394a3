/*
 * Keeps culling boxes in two maps keyed by buffer versions, so a lookup finds either a box
 * measured from the same contents or nothing. On a miss, ChunkBounds measures the box and it is
 * stored with the current scene number. Each hit stamps the entry with the scene again, and
 * newScene counts scenes and now and then sweeps out entries with old stamps.
 */
#include "render/culling/CullingCache.h"

#include "render/IndexBuffer.h"
#include "render/VertexBuffer.h"
#include "render/culling/ChunkBounds.h"

#include <iterator>

namespace {

template <class Map>
void dropOlderThan(Map& map, std::uint64_t oldest)
{
    for (auto it = map.begin(); it != map.end();)
        it = it->second.lastScene < oldest ? map.erase(it) : std::next(it);
}

} // namespace

std::size_t CullingCache::RunsKeyHash::operator()(const RunsKey& k) const
{
    std::uint64_t h = k.vertices * 0x9E3779B97F4A7C15ull;
    h ^= k.indices + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= (std::uint64_t(std::uint32_t(k.first)) << 32 | std::uint32_t(k.count)) + (h << 6) + (h >> 2);
    return std::size_t(h);
}

const CullBox& CullingCache::bufferBox(VertexBuffer& vb)
{
    const auto found = buffers.find(vb.getVersion());
    if (found != buffers.end()) {
        found->second.lastScene = scene;
        return found->second.value;
    }
    // unordered_map does not move its elements when it grows, so the returned reference survives
    // later inserts. It does not survive the sweep in newScene that erases its entry.
    return buffers.emplace(vb.getVersion(), Kept<CullBox>{ChunkBounds::ofBuffer(vb), scene}).first->second.value;
}

const std::vector<CullBox>& CullingCache::runBoxes(VertexBuffer& vb, IndexBuffer& ib, int first, int count)
{
    const RunsKey key{vb.getVersion(), ib.getVersion(), first, count};
    const auto found = runs.find(key);
    if (found != runs.end()) {
        found->second.lastScene = scene;
        return found->second.value;
    }
    return runs.emplace(key, Kept<std::vector<CullBox>>{ChunkBounds::ofRuns(vb, ib, first, count), scene})
        .first->second.value;
}

void CullingCache::newScene()
{
    ++scene;
    // Sweeps run once every kKeptScenes scenes. At scene 256, entries last asked for before scene
    // 128 go, so an entry nobody asks for lasts between 129 and 255 scenes.
    if (scene % kKeptScenes != 0)
        return;
    dropOlderThan(buffers, scene - kKeptScenes);
    dropOlderThan(runs, scene - kKeptScenes);
}
