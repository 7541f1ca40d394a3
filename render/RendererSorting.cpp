// The Renderer's depth-sorted drawing at the scene's end: the recorded blended triangles far to
// near, gathered into as few draws as keep every pixel's order (SortedBatches), each under its
// restored snapshot.
//
// Sections: footprints (the pixels a triangle may touch); kinds (snapshots that draw alike);
// the sorted draws.

#include "render/RendererInternal.h"

#include "core/Debug.h"
#include "platform/gfx/Device.h"
#include "render/DeferGroup.h"
#include "render/DeviceMatrix.h"
#include "render/OTable.h"
#include "render/culling/VertexPositions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

// ---- footprints ---------------------------------------------------------------------------------

// What the footprints of one scene end's triangles are measured in: per deferred material its
// vertices where the device places them (VertexPositions, as the culler reads them) and the
// matrix from them to clip space, as restoreState will hand it to the device; and the view port.
struct Renderer::SortedFootprints {
    struct Source {
        VertexPositions positions;
        Matrix toClip;
    };
    std::vector<Source> sources;
    float width = 1.0f;
    float height = 1.0f;
};

void Renderer::footprint(const SortedFootprints& space, const DeferedPrimitive& p, int* rect) const
{
    // Anything not measurable may touch the whole view port.
    rect[0] = rect[1] = 0;
    rect[2] = int(space.width);
    rect[3] = int(space.height);
    const SortedFootprints::Source& s = space.sources[size_t(p.material)];
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int k = 0; k < 3; ++k) {
        float v[3];
        if (!s.positions.at(p.index[k], v))
            return;
        const Matrix& m = s.toClip;
        const float x = v[0] * m.m[0][0] + v[1] * m.m[1][0] + v[2] * m.m[2][0] + m.m[3][0];
        const float y = v[0] * m.m[0][1] + v[1] * m.m[1][1] + v[2] * m.m[2][1] + m.m[3][1];
        const float w = v[0] * m.m[0][3] + v[1] * m.m[1][3] + v[2] * m.m[2][3] + m.m[3][3];
        // A corner at or behind the eye: the clipped triangle can reach anywhere.
        if (!(w > 1e-6f))
            return;
        const float px = (x / w + 1.0f) * 0.5f * space.width;
        const float py = (1.0f - y / w) * 0.5f * space.height;
        if (!(px > -1e6f && px < 1e6f && py > -1e6f && py < 1e6f))
            return;
        x0 = std::min(x0, px);
        x1 = std::max(x1, px);
        y0 = std::min(y0, py);
        y1 = std::max(y1, py);
    }
    // Two pixels of margin: pixel centres, the device's half-pixel shift, rounding.
    rect[0] = int(std::floor(x0)) - 2;
    rect[1] = int(std::floor(y0)) - 2;
    rect[2] = int(std::ceil(x1)) + 2;
    rect[3] = int(std::ceil(y1)) + 2;
}

// ---- kinds --------------------------------------------------------------------------------------

void Renderer::sortKinds(std::vector<int>& kinds) const
{
    // Materials with the same vertex buffer and equal snapshots draw alike: found by a hash of
    // both, then compared whole.
    auto hashOf = [this](const DeferMaterial& a) {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](const void* data, size_t size) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            for (size_t i = 0; i < size; ++i)
                h = (h ^ bytes[i]) * 1099511628211ull;
        };
        const VertexBuffer* vb = a.vertexBuffer.get();
        mix(&vb, sizeof vb);
        if (const CaptureStateBlock* x = stateBlocks[a.stateBlock].get()) {
            mix(x->world.m, sizeof x->world.m);
            mix(x->camera.m, sizeof x->camera.m);
            for (int stage = 0; stage < STAGE_COUNT; ++stage) {
                const RenderTexture* t = x->textures[stage].get();
                mix(&t, sizeof t);
                mix(x->stageStates[stage].getData(), sizeof(int) * TSS_COUNT);
            }
            mix(x->renderStates.getData(), sizeof(int) * RS_COUNT);
        }
        return h;
    };
    auto same = [this](const DeferMaterial& a, const DeferMaterial& b) {
        if (a.vertexBuffer.get() != b.vertexBuffer.get())
            return false;
        const CaptureStateBlock* x = stateBlocks[a.stateBlock].get();
        const CaptureStateBlock* y = stateBlocks[b.stateBlock].get();
        if (x == y)
            return true;
        // Bit for bit: matrices that differ in the last place draw other pixels.
        if (!x || !y || std::memcmp(x->world.m, y->world.m, sizeof x->world.m) != 0 ||
            std::memcmp(x->camera.m, y->camera.m, sizeof x->camera.m) != 0)
            return false;
        for (int stage = 0; stage < STAGE_COUNT; ++stage)
            if (x->textures[stage].get() != y->textures[stage].get())
                return false;
        for (int i = 0; i < RS_COUNT; ++i)
            if (x->renderStates[i] != y->renderStates[i])
                return false;
        for (int stage = 0; stage < STAGE_COUNT; ++stage)
            for (int i = 0; i < TSS_COUNT; ++i)
                if (x->stageStates[stage][i] != y->stageStates[stage][i])
                    return false;
        return true;
    };
    const int count = deferMaterials.getSize();
    kinds.assign(size_t(count), -1);
    std::unordered_multimap<uint64_t, int> firsts; // hash -> the first material of a kind
    int kindCount = 0;
    for (int m = 0; m < count; ++m) {
        const uint64_t h = hashOf(deferMaterials[m]);
        const auto found = firsts.equal_range(h);
        for (auto it = found.first; it != found.second && kinds[size_t(m)] < 0; ++it)
            if (same(deferMaterials[it->second], deferMaterials[m]))
                kinds[size_t(m)] = kinds[size_t(it->second)];
        if (kinds[size_t(m)] < 0) {
            kinds[size_t(m)] = kindCount++;
            firsts.emplace(h, m);
        }
    }
}

// ---- the sorted draws ----------------------------------------------------------------------------

void Renderer::drawSortedPrimitives()
{
    const int primitiveCount = deferedPrimitives.getSize();
    const float range = maxDepth - minDepth;
    const float scale = range > 0.0f ? 4095.0f / range : 0.0f;
    OTable<int, 4096> table;
    for (int i = 0; i < primitiveCount; ++i) {
        int key = range > 0.0f ? int((deferedPrimitives[i].depth - minDepth) * scale) : 0;
        key = key < 0 ? 0 : key > 4095 ? 4095 : key;
        table.insert(4095 - key, i);
    }

    // Far to near, each triangle into the earliest draw that keeps every pixel's order: measured
    // against each material's vertices and its matrix to clip space, the world and view matrices
    // restoreState will hand the device for its snapshot under the projection the device holds.
    // A list of one kind is one draw whatever it covers.
    std::vector<int> kinds;
    sortKinds(kinds);
    const bool oneKind = std::all_of(kinds.begin(), kinds.end(), [](int k) { return k == 0; });
    SortedFootprints space;
    platform::Viewport port{};
    device->getViewport(&port);
    space.width = float(std::max(port.width, 1u));
    space.height = float(std::max(port.height, 1u));
    platform::Matrix heldProjection{};
    device->getTransform(platform::TransformProjection, &heldProjection);
    const Matrix projection = DeviceMatrix::from(heldProjection);
    space.sources.resize(size_t(deferMaterials.getSize()));
    for (int m = 0; m < deferMaterials.getSize() && !oneKind; ++m) {
        const DeferMaterial& material = deferMaterials[m];
        const CaptureStateBlock* block = stateBlocks[material.stateBlock].get();
        if (!block || !material.vertexBuffer)
            continue;
        SortedFootprints::Source& source = space.sources[size_t(m)];
        source.toClip = block->world * deviceView(block->camera) * projection;
        source.positions = VertexPositions(*material.vertexBuffer);
    }
    sortedBatches.begin(int(space.width), int(space.height));
    std::vector<int> order, batchOf;
    order.reserve(size_t(primitiveCount));
    batchOf.reserve(size_t(primitiveCount));
    for (OTable<int, 4096>::Iterator it = table.begin(); it.valid(); it.next()) {
        const DeferedPrimitive& p = deferedPrimitives[it.value()];
        int rect[4] = {0, 0, -1, -1};
        if (!oneKind)
            footprint(space, p, rect);
        order.push_back(it.value());
        batchOf.push_back(sortedBatches.add(kinds[size_t(p.material)], rect[0], rect[1], rect[2], rect[3]));
    }
    space.sources.clear();

    // All batches' indices go into one streaming buffer with one discarding lock, batch after
    // batch; the batches are drawn from their offsets in it, so nothing is uploaded between them.
    if (!sortedIndices || sortedIndices->getIndexCount() < primitiveCount * 3) {
        int capacity = 3 * 1024;
        while (capacity < primitiveCount * 3)
            capacity *= 2;
        sortedIndices = createIndexBuffer();
        sortedIndices->create(capacity, true);
    }
    SmartPtr<IndexBuffer> ib = sortedIndices;
    int* out = ib->lockInt(0, primitiveCount * 3, true);
    if (!out)
        return;

    const int batchCount = sortedBatches.batchCount();
    Array<DeferGroup> groups;
    groups.setSize(batchCount);
    for (int b = 0; b < batchCount; ++b)
        groups[b].material = -1;
    for (size_t t = 0; t < order.size(); ++t)
        ++groups[batchOf[t]].triangleCount;
    for (int b = 0, first = 0; b < batchCount; ++b) {
        groups[b].firstTriangle = first;
        first += groups[b].triangleCount;
        groups[b].triangleCount = 0;
    }
    for (size_t t = 0; t < order.size(); ++t) {
        DeferGroup& run = groups[batchOf[t]];
        const DeferedPrimitive& p = deferedPrimitives[order[t]];
        if (run.material < 0) {
            run.material = p.material;
            run.minIndex = run.maxIndex = p.index[0];
        }
        int* slot = out + 3 * (run.firstTriangle + run.triangleCount);
        for (int k = 0; k < 3; ++k) {
            slot[k] = p.index[k];
            run.minIndex = std::min(run.minIndex, p.index[k]);
            run.maxIndex = std::max(run.maxIndex, p.index[k]);
        }
        ++run.triangleCount;
    }

    ib->unLockInt(false);
    ib->setActive();
    for (int g = 0; g < groups.getSize(); ++g) {
        const DeferGroup& group = groups[g];
        if (group.triangleCount == 0)
            continue;
        const DeferMaterial& material = deferMaterials[group.material];
        restoreState(material.stateBlock);
        applyRenderStates();
        applyTextureStates();
        if (!material.vertexBuffer || !material.vertexBuffer->getD3DBuffer())
            continue;
        material.vertexBuffer->setActive(0);
        // Index buffers of immediate draws in texture callbacks could have replaced ours.
        ib->setActive();
        if (platform::failed(device->drawIndexedPrimitive(
                platform::PrimitiveType::TriangleList, 0, uint32_t(material.vertexBuffer->getVertexCount()),
                uint32_t(group.firstTriangle) * 3, uint32_t(group.triangleCount))))
            fatalError("Renderer::drawDeferred - couldn't draw VertexGroup");
    }
}
