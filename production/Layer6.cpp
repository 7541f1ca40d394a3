/*
 * Re-renders the production into a small target and adds it back over the frame on a grid whose
 * texture coordinates jitter every frame. render smooths shown on every call. In the frame's pass
 * it captures the scene with the layers' pass and rebinds the kept target. It then sets additive
 * states, rewrites colours and coordinates through tearCoordinates, uploads and draws the grid,
 * and ends the screen pass.
 */
#include "production/Layer6.h"

#include "core/MathHelpers.h"
#include "scene/passes/SceneCapture.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"

Layer6::Layer6(MainPart* owner) : Layer(owner) {}

Layer6::~Layer6()
{
    sceneTarget.release();
    grid.release();
}

void Layer6::init()
{
    Renderer* renderer = getRenderer();
    screen.setRenderer(renderer);
    layout.halfWidth = 0.5f;
    layout.halfHeight = 0.5f;
    layout.columns = COLUMNS;
    layout.rows = ROWS;
    layout.textureScale = 1.0f;
    layout.depth = 50.0f;
    layout.colors = GridDesc::COLOR_PER_VERTEX;
    layout.normals = true;
    grid = GridMesh::build(layout);
    grid->createMeshDisplay(renderer, true);
    sceneTarget = renderer->createRenderTarget();
    sceneTarget->create(TARGET_SIZE, TARGET_SIZE);
    value = 0.0f;
    shown = 0.0f;
}

void Layer6::update(double) {}

void Layer6::tearCoordinates(Mesh& mesh, const GridDesc& desc, float shownValue)
{
    TextureVertexSet& uv = *mesh.getTextureVertexSet(0);
    for (int j = 0; j <= desc.rows; ++j) {
        for (int i = 0; i <= desc.columns; ++i) {
            const int index = GridMesh::vertexIndex(desc, j, i);
            // A new draw for every vertex: with three vertices per row, the two cells of a row
            // shear by different amounts.
            const float jitter = randomUnit() * kMaxJitter;
            // Under ONE/ONE blending this grey sets how much of the copy is added to the frame.
            mesh.getColor(index).set(shownValue, shownValue, shownValue, 1.0f);
            uv.getVertex(index).set(float(i) / float(desc.columns) - jitter, float(j) / float(desc.rows));
        }
    }
}

void Layer6::render(EngineObject*, int pass)
{
    smoothShown();
    if (!active || pass != PASS_FRAME || !grid)
        return;
    Renderer* renderer = getRenderer();
    // The production without this layer (it draws in the frame's pass only).
    SmartPtr<RenderTarget> kept = SceneCapture::capture(renderer, sceneTarget.get(), this, PASS_LAYER);
    // The capture leaves its own target bound, so drawing returns to the target that was current
    // before it.
    renderer->setTarget(kept.get());

    screen.beginAtCamera();
    screen.overlayStates(true, BLEND_ONE, BLEND_ONE);
    renderer->setTexture(0, sceneTarget.get());
    tearCoordinates(*grid, layout, shown);
    grid->updateMeshDisplay(false, true, true, true);
    grid->renderMeshDisplay();
    screen.end();
}
