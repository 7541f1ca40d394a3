/*
 * Draws a view-space mesh additively over the bound target, setting every state the draw needs and
 * putting back the frustum and a fixed set of states afterwards.
 */
#include "effects/common/ScreenOverlay.h"

#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"

void ScreenOverlay::drawAdded(Mesh& mesh, Texture* texture, bool& dirty)
{
    renderer->setRenderState(RS_LIGHTING, 0);
    screen.beginAtCamera();
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setDeferMode(0);
    renderer->setTexture(0, texture);
    renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_WRAP);
    renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_WRAP);
    // The flag belongs to the caller: the display is rebuilt once after the mesh changes and then
    // reused by later calls.
    if (dirty) {
        dirty = false;
        mesh.updateMeshDisplay(false, true, true, true);
    }
    mesh.renderMeshDisplay();
    screen.restoreFrustum();
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}
