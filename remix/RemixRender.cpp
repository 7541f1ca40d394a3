/*
 * Draws one remix frame per render call. When the frame pass needs the finished picture again
 * (glow type 3 or 4, the object blender or overblend), render draws into renderTargets[4] and then
 * restores the previous target. The post-glow passes and the overblend fader then read
 * renderTargets[4] while drawing onto the restored target. Every image-layer pass runs with the
 * fog stopped by fogOff and restarted by fogBack, using the fog state sampled at the start of
 * render.
 */
#include "remix/Remix.h"

// The remix's picture, one image per render call, the steps in drawing order:
//   1. the followed objects' screen places, the wire-frame light, the frame target, the
//      projection and the clear
//   2. the plain layers behind the scenes, the scenes, the held effects
//   3. the in-front layers before the glow, the glows, the frame target given back
//   4. motion blur or distorter, object blender, sphere fade, image process, in-front layers
//   5. overblend, screen multiply, the overlay (RemixOverlay.cpp)
// The layer and scene drawing is in RemixDrawing.cpp, the precache in RemixOverlay.cpp.

#include "core/Debug.h"
#include "render/EngineContext.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneMesh.h"
#include "scene/passes/ScreenPass.h"

namespace {

constexpr int kClearTargetAndDepth = Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER;

// The passes that draw the image layers: the frame and the targets of water, glow and layers.
bool drawsLayers(int pass)
{
    return (pass & (PASS_FRAME | PASS_WATER | PASS_GLOW | PASS_LAYER)) != 0;
}

} // namespace

// Transforms the object's origin by world, inverse camera and projection, then maps x and y from
// -1..1 to 0..1 with y flipped. For example, p = (0.5, -0.5) gives (0.75, 0.75). The size is the
// mean scale minus 1: scale (2, 2, 2) gives 1, and scale 0.5 moves the layer off screen.
void Remix::trackedPlacement(const Matrix& world, const Vector& scale, const Matrix& camera,
                             const Frustum& frustum, float aspect, float out[4])
{
    Matrix view = camera;
    view.invert();
    const Matrix projection = Renderer::projectionFor(frustum, aspect);
    Vector p(0.0f, 0.0f, 0.0f);
    p.transformCoord(world * view * projection);
    out[0] = p.x * 0.5f + 0.5f;
    out[1] = 0.5f - p.y * 0.5f;
    const float s = (scale.x + scale.y + scale.z) / 3.0f;
    if (s < 1.0f) {
        // Shrunk below its own size: the layer leaves the screen.
        out[0] = out[1] = -1000.0f;
        out[2] = out[3] = 0.0f;
    } else {
        out[2] = out[3] = s - 1.0f;
    }
}

// Runs before any layer draws, using the view transform that the effect camera may replace later
// in render. Layers with no tracked object get all four values zeroed.
void Remix::trackImageObjects()
{
    for (int number : imageNumbers) {
        RemixImageContainer* layer = getImageContainer(number);
        if (!layer)
            continue;
        if (!layer->trackedObject) {
            layer->objectX = layer->objectY = layer->objectWidth = layer->objectHeight = 0.0f;
            continue;
        }
        float placed[4];
        trackedPlacement(layer->trackedObject->getWorldMatrix(), layer->trackedObject->getScale(),
                         renderer->getViewTransform(), renderer->getFrustum(), renderer->getAspectRatio(), placed);
        layer->objectX = placed[0];
        layer->objectY = placed[1];
        layer->objectWidth = placed[2];
        layer->objectHeight = placed[3];
    }
}

// Clears the fog's running flag and renders the fog for this pass. Does nothing without a fog
// object.
void Remix::fogOff(EngineObject* requester, int pass)
{
    if (!fog)
        return;
    fog->setRunning(false);
    fog->render(requester, pass);
}

// Restores the running flag to the state render sampled, not to true, so a fog that was off stays
// off.
void Remix::fogBack(bool wasOn, EngineObject* requester, int pass)
{
    if (!fog)
        return;
    fog->setRunning(wasOn);
    fog->render(requester, pass);
}

void Remix::render(EngineObject* requester, int pass)
{
    const bool normal = (pass & PASS_FRAME) != 0;
    if (normal) {
        if (textEffect)
            textEffect->clearText();
        trackImageObjects();
    }
    if (wireFrameLight) {
        wireFrameLight->setEnabled(true);
        wireFrameLight->update();
    }
    // Sampled before any fogOff, so the clear colour and every fogBack see the fog as the commands
    // left it.
    const bool fogWasOn = fog && fog->running;

    // Only on the frame pass: these effects read renderTargets[4] after the kept target is
    // restored.
    const bool renderToTexture =
        normal && ((glowEnabled && (glowType == 3 || glowType == 4)) || objectBlender || overBlend);
    SmartPtr<RenderTarget> keptTarget;
    if (renderToTexture) {
        keptTarget = renderer->getTarget();
        renderer->setTarget(renderTargets[4].get());
    }

    Frustum frustum;
    frustum.setNearFar(zNear, zFar);
    // Degrees to radians: a fov of 90 gives about 1.5708.
    frustum.setFov(fov * 3.1415927f / 180.0f);
    renderer->setFrustum(frustum);
    // With the fog running, the background takes the fog colour so distant geometry fades into it.
    renderer->clear(kClearTargetAndDepth, fogWasOn ? fog->getColor() : engineContext.clearColor, 0, 1.0f);

    // The depth clear after the back layers keeps their depth from hiding the scenes drawn next.
    if (drawsLayers(pass)) {
        fogOff(requester, pass);
        drawImageLayers(false, false, PLAIN, requester, pass);
        fogBack(fogWasOn, requester, pass);
        renderer->clear(Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
    }

    // Running scenes move to their own clock; stopped scenes have their lights switched off.
    // updateLights then runs once for the combined set.
    for (int number : sceneNumbers) {
        RemixScene* scene = getScene(number);
        if (!scene || !scene->scene)
            continue;
        if (scene->running) {
            scene->scene->update(scene->time);
            scene->scene->setLights(true);
        } else {
            scene->scene->setLights(false);
        }
    }
    renderer->updateLights();
    // Transparent objects sorted as whole objects.
    renderer->setDeferMode(2);
    for (int number : sceneNumbers)
        if (RemixScene* scene = getScene(number))
            drawScene(*scene, requester, pass);
    // Back to mode 1, then flush what drawScene deferred under mode 2.
    renderer->setDeferMode(1);
    renderer->drawDeferred();

    Matrix matrix;
    // A router matrix replaces the object or view transform only when routerMatrix succeeds. It
    // stays in effect for everything drawn later in this call.
    if (effectObjectTransform != -1 && routerMatrix(effectObjectTransform, "effectObjectTransform", matrix))
        renderer->setObjectTransform(matrix, 0);
    if (effectCamera != -1 && routerMatrix(effectCamera, "effectCamera", matrix))
        renderer->setViewTransform(matrix);
    EngineObject* held[] = {water.get(), effect41.get(), effect42.get(), effect46.get(), effect47.get(), particles.get()};
    for (EngineObject* effect : held)
        if (effect)
            effect->render(requester, pass);
    // Flushes what the held effects deferred before the front layers go on top.
    renderer->drawDeferred();

    if (drawsLayers(pass)) {
        fogOff(requester, pass);
        drawImageLayers(true, true, FULL, requester, pass);
        fogBack(fogWasOn, requester, pass);
    }
    if (normal && glowEnabled)
        drawGlow(requester, pass);
    // The target is restored before post-glow, so those passes draw onto it while reading
    // renderTargets[4].
    if (renderToTexture)
        renderer->setTarget(keptTarget.get());

    if (normal)
        drawPostGlow(requester, pass);

    if (overBlend && fader) {
        fader->setTexture(renderTargets[4]);
        fader->mode = overBlendMode;
        fader->amount = overBlendAmount;
        fader->tint = overBlendColor;
        fader->render(requester, pass);
    }
    // Needs the pass to be exactly PASS_FRAME, not merely to contain its bit.
    if (screenMultiply && pass == PASS_FRAME)
        drawScreenMultiply();
    if (normal)
        drawOverlay(requester, pass);
}

// Glow types 0, 1 and 2 pick glow, glow2 and glowRadial. Other types, or a missing glow, return
// here because drawPostGlow handles types 3 to 5. A negative radius leaves shift unchanged.
void Remix::drawGlow(EngineObject* requester, int pass)
{
    GlowBase* glows[] = {glow.get(), glow2.get(), glowRadial.get()};
    if (glowType < 0 || glowType > 2 || !glows[glowType])
        return;
    GlowBase* chosen = glows[glowType];
    chosen->setAlpha(glowAlpha);
    chosen->render(requester, pass);
    // The plain glow keeps its spread; the others take the radius for the next frame.
    if (glowType != 0 && glowRadius >= 0.0f)
        chosen->shift = glowRadius;
}

// glowAlpha is the strength of whichever post effect the glow type selects: motion-blur alpha (3),
// distorter amount (4) or ramp row (5). The object blender, sphere fade and jittered front layers
// follow in that order.
void Remix::drawPostGlow(EngineObject* requester, int pass)
{
    if (glowEnabled && glowType == 3 && glowMotionBlur) {
        glowMotionBlur->alpha = glowAlpha;
        glowMotionBlur->render(requester, pass);
    } else if (glowEnabled && glowType == 4 && glowDistorter) {
        glowDistorter->amount = glowAlpha;
        glowDistorter->render(requester, pass);
    }
    if (objectBlender)
        drawObjectBlender(requester, pass);
    // The fade layer is active only for its own render call.
    if (sphereFade > 0.0f && fadeLayer) {
        fadeLayer->setActive(true);
        fadeLayer->setValue(sphereFade);
        fadeLayer->render(requester, pass);
        fadeLayer->setActive(false);
    }
    if (glowEnabled && glowType == 5 && shaderIpp) {
        shaderIpp->rampRow = glowAlpha;
        shaderIpp->setMode(1);
        shaderIpp->render(requester, pass);
    }
    // The fog stays off until the fog command's next frame call switches it on again.
    fogOff(requester, pass);
    drawImageLayers(true, false, FULL_JITTER, requester, pass);
}

// Clears the current target, draws the plain layers without alpha test and clears depth. It then
// renders the chosen scene with renderTargets[4] as texture and lighting off. Both states are
// locked so the scene's materials cannot override them. A missing scene returns after the clears,
// leaving only the layers.
void Remix::drawObjectBlender(EngineObject* requester, int pass)
{
    renderer->clear(kClearTargetAndDepth, engineContext.clearColor, 0, 1.0f);
    drawImageLayers(false, false, PLAIN_NO_ALPHA_TEST, requester, pass);
    renderer->clear(Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
    RemixScene* scene = getScene(objectBlenderScene);
    if (!scene || !scene->scene) {
        debugLine("Remix::render", String("objectBlenderScene has no scene: ") + objectBlenderScene);
        return;
    }
    // Returns the frustum in force before, put back at the end.
    const Frustum kept = applySceneView(*scene);
    renderer->setTexture(0, renderTargets[4].get());
    renderer->setStateChangeable(CHANGEABLE_TEXTURE, false);
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setStateChangeable(RS_LIGHTING, false);
    scene->scene->render(scene->displayMatrix);
    renderer->setStateChangeable(CHANGEABLE_TEXTURE, true);
    renderer->setStateChangeable(RS_LIGHTING, true);
    renderer->setFrustum(kept);
}

// Multiplies the frame by a colour. For colour (1, 0.5, 0), the quad gets (0.5, 0.25, 0), and 2 ×
// that × destination gives the frame times (1, 0.5, 0); white leaves the frame unchanged.
void Remix::drawScreenMultiply()
{
    if (!quadMesh)
        return;
    ScreenPass screen(renderer);
    screen.begin();
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_LIGHTING, 0);
    // 2 x source x destination: the frame multiplied by twice the halved colour.
    renderer->setRenderState(RS_SRCBLEND, BLEND_DESTCOLOR);
    renderer->setRenderState(RS_DESTBLEND, BLEND_SRCCOLOR);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setRenderState(RS_ZFUNC, CMP_ALWAYS);
    renderer->setRenderState(RS_CULLMODE, CULL_NONE);
    renderer->setDeferMode(0);
    renderer->setTexture(0, nullptr);
    const Color& c = screenMultiplyColor;
    quadMesh->getColor(0).set(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, 1.0f);
    quadMesh->updateMeshDisplay(false, true, false, false);
    quadMesh->renderMeshDisplay();
    // The states are set to these fixed values, not to what they were before this call.
    renderer->setRenderState(RS_LIGHTING, 1);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
    renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    renderer->setRenderState(RS_CULLMODE, CULL_CCW);
    screen.restoreFrustum();
    screen.restoreView();
}
