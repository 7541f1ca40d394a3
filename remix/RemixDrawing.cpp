/*
 * Draws the remix's image layers through the one shared layers object, and its scenes through the
 * renderer. drawImageLayers filters the layers by side and glow stage and hands each one to
 * drawImageLayer. drawImageLayer fills layers from the layer's fields, can wrap the draw in an
 * alpha test, and renders once or as a row of blurred copies. drawScene sets the view and field of
 * view through applySceneView, switches fog, alpha test and wire frame on, and calls
 * drawSceneCopies. It then undoes those states in turn and restores the saved frustum, and router
 * indices become matrices through routerMatrix.
 */
#include "remix/Remix.h"

// How the remix frame draws one image layer (plain, full, with jitter and sideways blur) and
// one scene (z test, camera, field of view, own fog, alpha test, wire frame, time echoes and
// instanced copies). Script values that name no router, picture or instance point skip their
// step with a debug line.

#include "core/Debug.h"
#include "core/MathHelpers.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/MeshContainer.h"

#include <algorithm>

namespace {

// Pixels pass above the reference; blending stays off (locked) while the test is on.
void beginAlphaTest(Renderer& renderer, int reference)
{
    // Blending is switched off before the lock is set, so it stays off until endAlphaTest releases
    // the lock.
    renderer.setRenderState(RS_ALPHATESTENABLE, 1);
    renderer.setRenderState(RS_ALPHAREF, uint32_t(reference));
    renderer.setRenderState(RS_ALPHAFUNC, CMP_GREATER);
    renderer.setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer.setStateChangeable(RS_ALPHABLENDENABLE, false);
}

void endAlphaTest(Renderer& renderer)
{
    // The lock is released but blending is not switched back on, so it stays off until a later
    // state change enables it.
    renderer.setStateChangeable(RS_ALPHABLENDENABLE, true);
    renderer.setRenderState(RS_ALPHATESTENABLE, 0);
}

void lightWireFrame(AmbientLight* light, const Color& color)
{
    // A missing light is skipped silently, while the caller still changes the fill mode.
    if (!light)
        return;
    light->setColor(color);
    light->setEnabled(true);
    light->update();
}

} // namespace

bool Remix::routerMatrix(int router, const char* what, Matrix& out) const
{
    // Here -1 fails like any other out-of-range index, so callers that mean none check for -1
    // before calling.
    if (router < 0 || router >= matrixRouters.getSize() || !matrixRouters[router]) {
        debugLine("Remix::render", String(what) + " names no matrix router: " + router);
        return false;
    }
    out = matrixRouters[router]->getMatrix();
    return true;
}

float Remix::xBlurAlpha(float alpha, int i, int n)
{
    // Each copy takes about 1/(2n) of the layer's alpha, shaped by a cosine of its index. For
    // alpha 1, i 0 and n 2 that is (0.5 + 0.51) / 4 = 0.2525, and the clamp keeps the result in
    // 0..1 even for an alpha outside it.
    const float a = alpha * (0.5f * mathCos(float(i) / 3.1416f) + 0.5f + 0.01f) / float(2 * n);
    return std::min(std::max(a, 0.0f), 1.0f);
}

Array<double> Remix::stretchTimes(double time, int copies, float amount)
{
    Array<double> times;
    // Times run from the oldest, time - copies*amount, up to the current one, so the current time
    // is drawn last. Times at or below zero are dropped: time 0.5, copies 2 and amount 0.4 give
    // only 0.1 and 0.5.
    for (int i = -copies; i <= 0; ++i) {
        const double t = time + double(amount) * double(i);
        if (t > 0.0)
            times.add(t);
    }
    return times;
}

void Remix::drawImageLayers(bool inFront, bool beforeGlowOnly, LayerDrawing how, EngineObject* requester, int pass)
{
    // Layers are visited in the order of imageNumbers, which is the drawing order, and a number
    // with no container is skipped like a disabled layer.
    for (int number : imageNumbers) {
        RemixImageContainer* layer = getImageContainer(number);
        if (!layer || !layer->enabled || layer->inFront != inFront)
            continue;
        if (beforeGlowOnly && !layer->beforeGlow)
            continue;
        drawImageLayer(*layer, how, requester, pass);
    }
}

void Remix::drawImageLayer(RemixImageContainer& layer, LayerDrawing how, EngineObject* requester, int pass)
{
    if (!layers)
        return;
    if (layer.imageNr < 0 || layer.imageNr >= layer.images.getSize()) {
        debugLine("Remix::render", String("imageNr names no picture of its layer: ") + layer.imageNr);
        return;
    }
    // Colour is copied only in the full modes, so the plain modes draw with whatever red, green
    // and blue the shared layers object last held.
    const bool full = how == FULL || how == FULL_JITTER;
    layers->setActive(true);
    // Script position and size are added to the object's own offsets, so x 0.2 with objectX 0.1
    // places the layer at 0.3.
    layers->x = layer.x + layer.objectX;
    layers->y = layer.y + layer.objectY;
    layers->width = layer.width + layer.objectWidth;
    layers->height = layer.height + layer.objectHeight;
    layers->alpha = layer.alpha;
    layers->setTexture(layer.images[layer.imageNr]);
    layers->technique = layer.technique;
    if (full) {
        layers->red = layer.red;
        layers->green = layer.green;
        layers->blue = layer.blue;
    }
    // PLAIN_NO_ALPHA_TEST suppresses the test even for a layer that asks for it, and the same flag
    // decides the matching end call.
    const bool alphaTest = layer.alphaCompare && how != PLAIN_NO_ALPHA_TEST;
    if (alphaTest)
        beginAlphaTest(*renderer, layer.alphaReference);
    if (how == FULL_JITTER && layer.jitter) {
        // The offset is 2*randomUnit()-1 scaled by jitterX or jitterY, drawn anew on each call.
        const float dx = (2.0f * randomUnit() - 1.0f) * layer.jitterX;
        const float dy = (2.0f * randomUnit() - 1.0f) * layer.jitterY;
        layers->x += dx;
        layers->y += dy;
    }
    const int n = layer.xBlurCount;
    if (full && n != 0) {
        // One spread is chosen per draw between xBlurMin and xBlurMax. The copies below set x and
        // y from the layer again, so any jitter offset does not carry into them.
        const float spread = layer.xBlurMin + (layer.xBlurMax - layer.xBlurMin) * randomUnit();
        // A negative count has no copies.
        for (int i = -n; i < n; ++i) {
            layers->alpha = xBlurAlpha(layer.alpha, i, n);
            // Copy i sits at i/n of the spread, so n 2 and spread 10 give offsets -10, -5, 0 and
            // 5, which is 2n copies.
            layers->x = layer.x + spread * float(i) / float(n) + layer.objectX;
            layers->y = layer.y + layer.objectY;
            layers->render(requester, pass);
        }
    } else {
        layers->render(requester, pass);
    }
    if (alphaTest)
        endAlphaTest(*renderer);
}

Frustum Remix::applySceneView(const RemixScene& scene)
{
    Matrix view;
    // A scene's own camera takes precedence over effectCamera. Here -1 means none, and a failed
    // lookup leaves the current view transform untouched.
    if (scene.camera != -1) {
        if (routerMatrix(scene.camera, "camera", view))
            renderer->setViewTransform(view);
    } else if (effectCamera != -1) {
        if (routerMatrix(effectCamera, "effectCamera", view))
            renderer->setViewTransform(view);
    }
    // The frustum is saved before any field-of-view change and returned, so drawScene can restore
    // it after the scene.
    const Frustum kept = renderer->getFrustum();
    if (scene.cameraFov != 0.0f) {
        Frustum widened = kept;
        // cameraFov is in degrees and is converted to radians, so 90 becomes about 1.5708.
        widened.setFov(scene.cameraFov * 3.1415927f / 180.0f);
        renderer->setFrustum(widened);
    }
    return kept;
}

void Remix::drawScene(RemixScene& scene, EngineObject* requester, int pass)
{
    // The depth test is set back below to LESSEQUAL, not to whatever it was before.
    if (scene.zTestOff)
        renderer->setRenderState(RS_ZFUNC, CMP_ALWAYS);
    const Frustum kept = applySceneView(scene);
    if (scene.visible && scene.scene) {
        // Read before fogOff, so fogBack can tell whether fog had been running.
        const bool fogWasOn = fog && fog->running;
        if (scene.fogDisabled)
            fogOff(requester, pass);
        // Own fog needs vertex fog support, and without it the scene's fog values are ignored,
        // though fogBack below still runs when ownFog is set.
        if (renderer->getCaps().vertexFog && scene.ownFog) {
            renderer->setRenderState(RS_FOGENABLE, 1);
            // In the glow pass the fog colour is 0 instead of the scene's colour, and FOGSTART and
            // FOGEND take the float bit patterns through floatToDWord.
            renderer->setRenderState(RS_FOGCOLOR, (pass & PASS_GLOW) ? 0u : scene.fogColor.getARGB());
            renderer->setRenderState(RS_FOGVERTEXMODE, FOG_LINEAR);
            renderer->setRenderState(RS_RANGEFOGENABLE, 0);
            renderer->setRenderState(RS_FOGSTART, floatToDWord(scene.fogNear));
            renderer->setRenderState(RS_FOGEND, floatToDWord(scene.fogFar));
        }
        if (scene.alphaCompare)
            beginAlphaTest(*renderer, scene.alphaReference);
        if (scene.wireFrame) {
            renderer->setRenderState(RS_FILLMODE, FILL_WIREFRAME);
            lightWireFrame(wireFrameLight.get(), wireFrameColor);
        }
        // Alpha test and wire frame are undone only after all copies are drawn.
        drawSceneCopies(scene);
        if (scene.alphaCompare)
            endAlphaTest(*renderer);
        if (scene.wireFrame) {
            renderer->setRenderState(RS_FILLMODE, FILL_SOLID);
            lightWireFrame(wireFrameLight.get(), wireFrameBaseColor);
        }
        if (scene.fogDisabled || scene.ownFog)
            fogBack(fogWasOn, requester, pass);
    }
    if (scene.zTestOff)
        renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    // Restored even when the scene is hidden, since applySceneView ran either way.
    renderer->setFrustum(kept);
}

void Remix::drawSceneCopies(RemixScene& scene)
{
    MeshContainer& container = *scene.scene;
    // Time echoes take precedence, so a scene with timeStretch above 0 never draws instances. Each
    // echo updates the shared container to its time before rendering, which leaves the container
    // at the last time drawn.
    if (scene.timeStretch > 0) {
        for (double t : stretchTimes(scene.time, scene.timeStretch, scene.timeStretchAmount)) {
            container.update(t);
            container.render(scene.displayMatrix);
        }
        return;
    }
    if (scene.instanceCount > 0) {
        Matrix placement;
        // With no router the placement stays a default-constructed Matrix, and a router that fails
        // lookup skips every instance.
        if (scene.instanceRouter != -1 && !routerMatrix(scene.instanceRouter, "instanceRouter", placement))
            return;
        int count = scene.instanceCount;
        // Counts beyond INSTANCE_POINT_COUNT are cut down to it, since each copy reads
        // instancePoints[i].
        if (count > INSTANCE_POINT_COUNT) {
            debugLine("Remix::render", String("instanceCount above the instance points: ") + count);
            count = INSTANCE_POINT_COUNT;
        }
        for (int i = 0; i < count; ++i) {
            // Copy i is set instanceTimeStep*i after the scene time, and non-positive or NaN times
            // are skipped. Time 0.5 with step -0.2 gives 0.5, 0.3 and 0.1 and skips the fourth
            // copy at -0.1.
            const double t = double(scene.instanceTimeStep) * i + scene.time;
            if (!(t > 0.0))
                continue;
            Vector p = instancePoints[i];
            p.transformPoint(placement);
            const Matrix world = scene.displayMatrix * Matrix(p);
            container.update(t);
            container.render(world);
        }
        return;
    }
    // With neither echoes nor instances the scene is rendered once, with no update here.
    container.render(scene.displayMatrix);
}
