/*
 * Draws one bench frame. In the frame pass it steps the camera and sets the view. Then, in every
 * pass, it draws the fog, the sky or a clear, the shadow pass, the rows stage by stage with the
 * lighting set between stages, the deferred triangles, the mirror and the depth map. Only the
 * frame pass moves the camera, records the drawing order and draws the glow. The mirror, shadow
 * map, fog and text are taken from the rows and used without a check, so the rows must hold one of
 * each.
 */
#include "modes/TestMode.h"

#include "core/Color.h"
#include "effects/Effect13.h"
#include "effects/Effect20.h"
#include "effects/Effect37.h"
#include "effects/Effect6.h"
#include "effects/Glow.h"
#include "modes/OverlayLines.h"
#include "render/AmbientLight.h"
#include "render/DirectionalLight.h"
#include "render/LightSetup.h"
#include "render/Renderer.h"
#include "scene/passes/SkyBox.h"

void TestMode::render(EngineObject* requester, int pass)
{
    if (pass & PASS_FRAME) {
        camera.step(OrbitCamera::Scales::fromConfig());
        // With distance 1.4 the camera stands 14 units from the origin.
        getRenderer()->setViewTransform(camera.view(kReach * camera.distance, Vector(0.0f, 0.0f, 0.0f)));
        // Cleared only here, as only the frame pass records.
        drawingOrder.clear();
    }
    Effect6& mirror = *rowEffect<Effect6>();
    Effect37& shadowMap = *rowEffect<Effect37>();
    // The clip plane is set before this pass draws anything.
    mirror.setClipPlane(requester, pass);
    // The fog's states hold for all that follows.
    draw(*rowEffect<Effect20>(), requester, pass);

    // The sky is unlit, also when a reflection draws it again in the middle of the rows.
    rowLighting();
    if (skyOn)
        skyBox->render(requester, pass);
    else
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0.0f, 0.0f, 0.0f, 0.0f), 0, 1.0f);
    // The shadow pass adds onto the frame and draws its light's marker: after the background,
    // which clears the frame.
    shadowMap.renderShadowed(requester, pass);

    drawStage(BenchRow::AFTER_BACKGROUND, requester, pass);
    // The key-light rows are drawn under what LightSetup::whiteKeyLighting makes of the main and
    // ambient lights.
    lightUp();
    drawStage(BenchRow::KEY_LIGHT, requester, pass);

    // For the all-lights stage every light is enabled and lighting is on; the row-lighting stages
    // then reset it before each copy.
    renderer->enableLights();
    renderer->updateLights();
    getRenderer()->setRenderState(RS_LIGHTING, 1);
    drawStage(BenchRow::ALL_LIGHTS, requester, pass);
    drawStage(BenchRow::ROW_LIGHTING, requester, pass);

    // The transparent triangles gathered so far are drawn now, before the fur shells.
    renderer->setDeferMode(2);
    renderer->setDeferMode(1);
    renderer->drawDeferred();
    drawStage(BenchRow::AFTER_DEFERRED, requester, pass);

    mirror.renderMirror(requester, pass);
    shadowMap.renderDepth(requester, pass);

    // Only in the frame pass, and only while Shift and 'P' are held.
    if ((pass & PASS_FRAME) && glowOn)
        glow->render(requester, pass);
    drawOverlay(requester, pass);
}

void TestMode::drawStage(BenchRow::Stage stage, EngineObject* requester, int pass)
{
    const float t = float(sceneTime);
    // The check follows the stages' declared order: ROW_LIGHTING and any stage declared after it
    // reset the lighting before each copy.
    const bool ownLighting = stage >= BenchRow::ROW_LIGHTING;
    for (const BenchRow& row : rows) {
        if (row.stage != stage)
            continue;
        for (int copy = 0; copy < row.effects.getSize(); ++copy) {
            Effect& effect = *row.effects[copy];
            // A row without a place function is drawn where its effect already stands; otherwise
            // it is placed by copy index and clock.
            if (row.place)
                row.place(effect, copy, t);
            if (ownLighting)
                rowLighting();
            draw(effect, requester, pass);
        }
    }
}

void TestMode::draw(Effect& effect, EngineObject* requester, int pass)
{
    // Recorded only in the frame pass, so the other passes do not add duplicates.
    if (pass & PASS_FRAME)
        drawingOrder.push_back(&effect);
    effect.render(requester, pass);
}

void TestMode::lightUp()
{
    LightSetup::whiteKeyLighting(getRenderer(), *mainLight, *ambientLight);
}

void TestMode::rowLighting()
{
    // Lighting is off while the main, ambient and bench lights are all enabled, so an effect that
    // turns lighting on finds them all ready.
    getRenderer()->setRenderState(RS_LIGHTING, 0);
    mainLight->setEnabled(true);
    ambientLight->setEnabled(true);
    for (const SmartPtr<DirectionalLight>& light : lights)
        light->setEnabled(true);
}

void TestMode::drawOverlay(EngineObject* requester, int pass)
{
    Effect13& text = *rowEffect<Effect13>();
    text.clearText();
    OverlayLines::draw(text, 0, OverlayLines::triangleCount());
    OverlayLines::draw(text, 1, OverlayLines::framesPerSecond());
    OverlayLines::draw(text, 2, OverlayLines::cameraPosition(getRenderer()));
    OverlayLines::draw(text, 3, OverlayLines::shadowTriangleCount());
    // Drawn through draw, so in the frame pass the text is the last entry of the drawing order.
    draw(text, requester, pass);
}
