/*
 * Draws one image-layer rectangle in screen space. init builds the quad. render works only on
 * frame, water, glow or layer passes. It saves the renderer's view, global view, flip, clip planes
 * and frustum, and sets identity transforms under the screen frustum. It then writes the fields
 * into the quad's colour and corners, draws with the technique's blend pair and restores the
 * renderer. The remix rewrites the fields between calls, so each render draws what they last held.
 */
#include "remix/RemixLayers.h"

#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/passes/ScreenPass.h"

RemixLayers::RemixLayers(MainPart* owner) : Part(owner) {}

RemixLayers::~RemixLayers() = default;

void RemixLayers::init()
{
    quad.build(getRenderer(), 1, true);
}

void RemixLayers::corners(float x, float y, float width, float height, float out[4][2])
{
    // Moves the top-left corner from 0..1 layout into the quad's -0.5..0.5 space, with y flipped
    // to grow downward. Example: x = y = 0.25 and size 0.5 give corners (-0.25, 0.25) to (0.25,
    // -0.25).
    const float left = x - 0.5f;
    const float top = 0.5f - y;
    out[0][0] = left, out[0][1] = top;
    out[1][0] = left + width, out[1][1] = top;
    out[2][0] = left + width, out[2][1] = top - height;
    out[3][0] = left, out[3][1] = top - height;
}

Color RemixLayers::vertexColor(int technique, float red, float green, float blue, float alpha)
{
    // The additive and multiply blend factors never read source alpha, so alpha reaches those
    // pictures only through this premultiplied colour. Example: red 1 with alpha 0.5 gives red
    // 0.5.
    if (technique == ADDITIVE || technique == MULTIPLY)
        return Color(alpha * red, alpha * green, alpha * blue, alpha);
    return Color(red, green, blue, alpha);
}

void RemixLayers::render(EngineObject*, int pass)
{
    // Skipped while inactive, on other passes, or before init has built the quad.
    if (!running || !(pass & (PASS_FRAME | PASS_WATER | PASS_GLOW | PASS_LAYER)) || !quad.isBuilt())
        return;
    Renderer* renderer = getRenderer();

    const Matrix keptView = renderer->getViewTransform();
    const Matrix keptGlobalView = renderer->getGlobalViewTransform();
    const bool keptFlip = renderer->viewFlipY;
    const uint32_t keptClipping = renderer->getRenderState(RS_CLIPPLANEENABLE);
    const Frustum keptFrustum = renderer->getFrustum();
    // Clip planes are switched off so none set for the scene cuts the overlay.
    renderer->setRenderState(RS_CLIPPLANEENABLE, 0);

    renderer->setFrustum(ScreenPass::screenFrustum());
    // With identity object, global view and view transforms, the screen frustum alone places the
    // quad's corners.
    renderer->setObjectTransform(Matrix(), 0);
    renderer->setGlobalViewTransform(Matrix());
    renderer->setViewTransform(Matrix());
    renderer->viewFlipY = false;

    Mesh& mesh = *quad.getMesh();
    mesh.getColor(0).set(vertexColor(technique, red, green, blue, alpha));
    float placed[4][2];
    corners(x, y, width, height, placed);
    for (int k = 0; k < 4; ++k)
        mesh.getVertex(k).set(placed[k][0], placed[k][1], 0.0f);
    // The display is updated after the writes so the draw uses the new corners and colour.
    mesh.updateMeshDisplay(false, true, false, true);

    // The rows follow the Technique values: source-alpha blend, one plus one, and destination
    // times source colour.
    static const uint32_t blends[3][2] = {
        {BLEND_SRCALPHA, BLEND_INVSRCALPHA}, {BLEND_ONE, BLEND_ONE}, {BLEND_ZERO, BLEND_SRCCOLOR}};
    // A technique outside 0..2 skips the draw, which also keeps the row index in range.
    if (technique >= ALPHA_BLEND && technique <= MULTIPLY) {
        renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
        renderer->setRenderState(RS_LIGHTING, 0);
        renderer->setRenderState(RS_SRCBLEND, blends[technique][0]);
        renderer->setRenderState(RS_DESTBLEND, blends[technique][1]);
        // No depth write and an always-passing depth test, so the layer covers whatever is already
        // drawn.
        renderer->setRenderState(RS_ZWRITEENABLE, 0);
        renderer->setRenderState(RS_ZFUNC, CMP_ALWAYS);
        renderer->setDeferMode(0);
        // The drawn alpha is vertex alpha times texture alpha.
        renderer->setTextureState(0, TSS_ALPHAOP, TOP_MODULATE);
        renderer->setTextureState(0, TSS_ALPHAARG1, TA_CURRENT);
        renderer->setTextureState(0, TSS_ALPHAARG2, TA_TEXTURE);
        // Clamp addressing stops filtering from wrapping one edge of the picture onto the other.
        renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_CLAMP);
        renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_CLAMP);
        renderer->setTextureState(0, TSS_MIPFILTER, TEXF_NONE);
        renderer->setTexture(0, texture.get());
        quad.draw();
    }

    // Only the frustum, flip, both view transforms and clip planes go back to saved values. Depth
    // write, blending, defer mode, z function, addressing and filters are set to fixed values
    // instead.
    renderer->setFrustum(keptFrustum);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
    renderer->viewFlipY = keptFlip;
    renderer->setGlobalViewTransform(keptGlobalView);
    renderer->setViewTransform(keptView);
    renderer->resetTextureStates();
    renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    renderer->setRenderState(RS_CLIPPLANEENABLE, keptClipping);
    renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_WRAP);
    renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_WRAP);
    renderer->setTextureState(0, TSS_MAGFILTER, TEXF_LINEAR);
    renderer->setTextureState(0, TSS_MINFILTER, TEXF_LINEAR);
    renderer->setTextureState(0, TSS_MIPFILTER, TEXF_LINEAR);
}

void RemixLayers::update(double) {}

void RemixLayers::setActive(bool active)
{
    running = active;
}

void RemixLayers::setTexture(SmartPtr<Texture> newTexture)
{
    texture = newTexture;
}
