// The Renderer's drawing: indexed triangles and lines, the deferred ones, state blocks (the sorted
// triangles' draws are in RendererSorting.cpp).

#include "render/RendererInternal.h"

#include "core/Debug.h"
#include "platform/gfx/Device.h"

#include <cstring>

// Reports the request first, even without a device or buffers. When all three are present, it
// applies the pending states and then either defers the triangles (alpha blending on and a defer
// mode other than 0) or draws the runs ViewCulling leaves.
void Renderer::drawIndexedTriangles(const SmartPtr<VertexBuffer>& vb, const SmartPtr<IndexBuffer>& ib, int first,
                                    int count)
{
    if (observer) {
        RendererRequest request(RendererRequest::DRAW_TRIANGLES, first, uint32_t(count));
        request.object = vb.get();
        request.deferred = pendingRenderStates[RS_ALPHABLENDENABLE] == 1 && deferMode != 0;
        notify(request);
    }
    if (!device || !vb || !ib)
        return;
    // Additive blending under fog: fog towards black, so that fogged glows fade out.
    const uint32_t fogColor = pendingRenderStates[RS_FOGCOLOR];
    const bool fogChangeable = changeable[RS_FOGCOLOR];
    if (pendingRenderStates[RS_ALPHABLENDENABLE] == 1 && pendingRenderStates[RS_SRCBLEND] == BLEND_ONE &&
        pendingRenderStates[RS_DESTBLEND] == BLEND_ONE && fogChangeable)
        pendingRenderStates[RS_FOGCOLOR] = 0xFF000000u;
    // States are applied even for triangles that will be deferred.
    applyRenderStates();
    applyTextureStates();
    // Example: 300 indices with first 10 give 100 - 10 = 90 triangles.
    if (count == -1)
        count = ib->getIndexCount() / 3 - first;
    if (count > caps.maxPrimitiveCount)
        fatalError("Renderer::drawIndexedTriangles - triangleCount is bigger than allowed");
    // Counted whether the triangles are deferred, culled or drawn.
    facesDrawn += count;
    if (pendingRenderStates[RS_ALPHABLENDENABLE] == 1 && deferMode != 0) {
        if (count > 0)
            deferTriangles(vb, ib, first, count);
    } else if (count > 0 && vb->getD3DBuffer() && ib->getD3DBuffer()) {
        // Each run activates the buffers again before its draw, and a run's first triangle becomes
        // a start index of three times that number.
        for (const ViewCulling::Run& run : culling.runsToDraw(device, *vb, *ib, first, count)) {
            vb->setActive(0);
            ib->setActive();
            if (platform::failed(device->drawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0,
                                                              uint32_t(vb->getVertexCount()), uint32_t(run.first) * 3,
                                                              uint32_t(run.count))))
                fatalError("Renderer::drawIndexedVertexBuffer - failed");
        }
    }
    if (changeable[RS_FOGCOLOR])
        pendingRenderStates[RS_FOGCOLOR] = fogColor;
}

// Captures the current state into a new material. In defer mode 2 the whole list is kept as one
// object; otherwise each triangle gets a depth and becomes a primitive for sorting.
void Renderer::deferTriangles(const SmartPtr<VertexBuffer>& vb, const SmartPtr<IndexBuffer>& ib, int first, int count)
{
    const int slot = captureState();
    DeferMaterial material;
    material.stateBlock = slot;
    material.vertexBuffer = vb;
    const int m = deferMaterials.add(material);

    if (deferMode == 2) {
        DeferedObject object;
        object.material = m;
        object.indexBuffer = ib;
        object.first = first;
        object.count = count;
        deferedObjects.add(object);
        return;
    }

    Matrix camera = viewMatrix;
    camera.invert();
    // z below is the third coordinate of a vertex position under worldMatrices[0] times the
    // inverse of viewMatrix.
    const Matrix w = worldMatrices[0] * camera;

    // The material and its state block stay listed even when a lock fails; resetDeferredLists
    // releases them.
    int* indices = ib->lockInt(first * 3, count * 3, false);
    if (!indices)
        return;
    const uint8_t* vertices = vb->lock(0, -1, true);
    // When the vertex lock fails, the index lock is given back before leaving.
    if (!vertices) {
        ib->unLockInt(true);
        return;
    }
    const int stride = vb->getFormat().getVertexSize();
    const int positionOffset = vb->getFormat().getPositionOffset();
    const int vertexCount = vb->getVertexCount();
    for (int t = 0; t < count; ++t) {
        const int* tri = indices + 3 * t;
        float largest = -1000.0f;
        float z = 0.0f;
        // A format without a position (offset below 0) makes every triangle invalid, so none is
        // kept.
        bool valid = positionOffset >= 0;
        for (int k = 0; k < 3 && valid; ++k) {
            if (tri[k] < 0 || tri[k] >= vertexCount) {
                valid = false;
                break;
            }
            float p[3];
            // Copying the three floats means the vertex bytes need no float alignment.
            std::memcpy(p, vertices + size_t(tri[k]) * size_t(stride) + size_t(positionOffset), sizeof p);
            z = p[0] * w.m[0][2] + p[1] * w.m[1][2] + p[2] * w.m[2][2] + w.m[3][2];
            if (z > largest)
                largest = z;
        }
        // A triangle is kept when any of its vertices has z of 0 or more.
        if (!valid || largest < 0.0f)
            continue; // wholly behind the camera (or indices outside the buffer)
        // The depth stored is the last vertex's z, clamped at 0: z values 5, -1, -2 keep the
        // triangle with depth 0.
        float depth = z;
        if (depth < 0.0f)
            depth = 0.0f;
        // minDepth and maxDepth widen over every kept triangle of the scene until
        // resetDeferredLists puts them back.
        if (depth > maxDepth)
            maxDepth = depth;
        if (depth < minDepth)
            minDepth = depth;
        DeferedPrimitive primitive;
        primitive.material = m;
        primitive.index[0] = tri[0];
        primitive.index[1] = tri[1];
        primitive.index[2] = tri[2];
        primitive.depth = depth;
        deferedPrimitives.add(primitive);
    }
    vb->unLock();
    ib->unLockInt(true);
}

// Lines are never deferred or culled. With -1 the count is the index count / 2 - first, and
// drawing starts at index first * 2.
void Renderer::drawIndexedLines(const SmartPtr<VertexBuffer>& vb, const SmartPtr<IndexBuffer>& ib, int first, int count)
{
    if (observer) {
        RendererRequest request(RendererRequest::DRAW_LINES, first, uint32_t(count));
        request.object = vb.get();
        notify(request);
    }
    if (!device || !vb || !ib)
        return;
    applyRenderStates();
    applyTextureStates();
    vb->setActive(0);
    ib->setActive();
    if (count == -1)
        count = ib->getIndexCount() / 2 - first;
    if (count <= 0 || !vb->getD3DBuffer() || !ib->getD3DBuffer())
        return;
    if (platform::failed(device->drawIndexedPrimitive(platform::PrimitiveType::LineList, 0,
                                                      uint32_t(vb->getVertexCount()), uint32_t(first) * 2,
                                                      uint32_t(count))))
        fatalError("Renderer::drawIndexedLines - failed");
}

// Fills the first released slot, or else appends one. The block holds the pending (not applied)
// states and references to the bound textures, and it stays until releaseStateBlock frees its
// slot.
int Renderer::captureState()
{
    SmartPtr<CaptureStateBlock> block = new CaptureStateBlock();
    int slot = -1;
    for (int i = 0; i < stateBlocks.getSize(); ++i) {
        if (!stateBlocks[i]) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        slot = stateBlocks.getSize();
        stateBlocks.setSize(slot + 1);
    }
    stateBlocks[slot] = block;
    block->world = worldMatrices[0];
    block->camera = viewMatrix;
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        block->textures[stage] = RenderTexture::getBound(stage);
    for (int i = 0; i < RS_COUNT; ++i)
        block->renderStates[i] = int(pendingRenderStates[i]);
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        for (int i = 0; i < TSS_COUNT; ++i)
            block->stageStates[stage][i] = int(pendingStageStates[stage][i]);
    return slot;
}

void Renderer::restoreState(int slot)
{
    // An out-of-range or already released slot leaves everything as it is.
    if (slot < 0 || slot >= stateBlocks.getSize() || !stateBlocks[slot])
        return;
    // Hold the block: binding textures may run texture code.
    SmartPtr<CaptureStateBlock> block = stateBlocks[slot];
    // The block holds the world matrix as the device had it: put back as it is, not through
    // setObjectTransform, which would add the global object transform a second time.
    setWorldMatrix(block->world, 0);
    setViewTransform(block->camera);
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        setTexture(stage, block->textures[stage].get());
    // The cull mode too is put back as held: one requested under the mirror was turned round
    // then already.
    for (int i = 0; i < RS_COUNT; ++i)
        if (changeable[i])
            pendingRenderStates[i] = uint32_t(block->renderStates[i]);
    if (changeable[CHANGEABLE_STAGESTATES])
        for (int stage = 0; stage < STAGE_COUNT; ++stage)
            for (int i = 0; i < TSS_COUNT; ++i)
                pendingStageStates[stage][i] = uint32_t(block->stageStates[stage][i]);
}

// The emptied slot is the one captureState reuses next.
void Renderer::releaseStateBlock(int slot)
{
    if (slot >= 0 && slot < stateBlocks.getSize())
        stateBlocks[slot].release();
}

void Renderer::resetDeferredLists()
{
    // Each material's block is released before the lists are emptied, since the slot numbers live
    // in the materials.
    for (int i = 0; i < deferMaterials.getSize(); ++i)
        releaseStateBlock(deferMaterials[i].stateBlock);
    deferedPrimitives.setSize(0);
    deferedObjects.setSize(0);
    deferMaterials.setSize(0);
    // Back to the starting range, so the next kept triangle sets both ends.
    minDepth = 100000.0f;
    maxDepth = 0.0f;
}

// The request is reported with refused set when the defer mode is not changeable, and in that case
// deferMode stays as it is.
void Renderer::setDeferMode(int mode)
{
    if (observer) {
        RendererRequest request(RendererRequest::DEFER_MODE, 0, uint32_t(mode));
        request.refused = !changeable[CHANGEABLE_DEFERMODE];
        notify(request);
    }
    if (changeable[CHANGEABLE_DEFERMODE])
        deferMode = mode;
}

// Reports before the device check; the quiet scope then keeps the restore and apply calls below
// from being reported.
void Renderer::drawDeferred()
{
    notify(RendererRequest::DRAW_DEFERRED);
    if (!device)
        return;
    QuietRequests quiet(*this);
    if (deferedPrimitives.getSize() == 0 && deferedObjects.getSize() == 0)
        return;
    // World, camera and the captured state are saved here and put back afterwards through the same
    // restore the materials use.
    const Matrix savedWorld = worldMatrices[0];
    const Matrix savedCamera = viewMatrix;
    const int saved = captureState();

    if (deferedPrimitives.getSize() > 0)
        drawSortedPrimitives();

    // Objects follow the sorted triangles in the order they were deferred, each drawn under its
    // own state block.
    for (int i = 0; i < deferedObjects.getSize(); ++i) {
        const DeferedObject& object = deferedObjects[i];
        const DeferMaterial& material = deferMaterials[object.material];
        restoreState(material.stateBlock);
        applyRenderStates();
        applyTextureStates();
        if (!material.vertexBuffer || !object.indexBuffer || !material.vertexBuffer->getD3DBuffer() ||
            !object.indexBuffer->getD3DBuffer())
            continue;
        material.vertexBuffer->setActive(0);
        object.indexBuffer->setActive();
        device->drawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0,
                                     uint32_t(material.vertexBuffer->getVertexCount()), uint32_t(object.first) * 3,
                                     uint32_t(object.count));
    }

    restoreState(saved);
    releaseStateBlock(saved);
    setWorldMatrix(savedWorld, 0);
    setViewTransform(savedCamera);
    // Clears the lists and their state blocks for the next scene.
    resetDeferredLists();
}
