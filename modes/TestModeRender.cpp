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
        getRenderer()->setViewTransform(camera.view(kReach * camera.distance, Vector(0.0f, 0.0f, 0.0f)));
    }
    effect6->setClipPlane(requester, pass);
    // The fog's states hold for all that follows.
    effect20->render(requester, pass);

    // The sky is unlit, also when a reflection draws it again in the middle of the rows.
    rowLighting();
    if (skyOn)
        skyBox->render(requester, pass);
    else
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0.0f, 0.0f, 0.0f, 0.0f), 0, 1.0f);
    // The shadow pass adds onto the frame and draws its light's marker: after the background,
    // which clears the frame.
    effect37->renderShadowed(requester, pass);

    drawStage(BenchRow::AFTER_BACKGROUND, requester, pass);
    lightUp();
    drawStage(BenchRow::KEY_LIGHT, requester, pass);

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

    effect6->renderMirror(requester, pass);
    effect37->renderDepth(requester, pass);

    if ((pass & PASS_FRAME) && glowOn)
        glow->render(requester, pass);
    drawOverlay(requester, pass);
}

void TestMode::drawStage(BenchRow::Stage stage, EngineObject* requester, int pass)
{
    const float t = float(sceneTime);
    const bool ownLighting = stage >= BenchRow::ROW_LIGHTING;
    for (const BenchRow& row : rows) {
        if (row.stage != stage)
            continue;
        for (int copy = 0; copy < row.effects.getSize(); ++copy) {
            Effect& effect = *row.effects[copy];
            if (row.place)
                row.place(effect, copy, t);
            if (ownLighting)
                rowLighting();
            effect.render(requester, pass);
        }
    }
}

void TestMode::lightUp()
{
    LightSetup::whiteKeyLighting(getRenderer(), *mainLight, *ambientLight);
}

void TestMode::rowLighting()
{
    getRenderer()->setRenderState(RS_LIGHTING, 0);
    mainLight->setEnabled(true);
    ambientLight->setEnabled(true);
    for (const SmartPtr<DirectionalLight>& light : lights)
        light->setEnabled(true);
}

void TestMode::drawOverlay(EngineObject* requester, int pass)
{
    effect13->clearText();
    OverlayLines::draw(*effect13, 0, OverlayLines::triangleCount());
    OverlayLines::draw(*effect13, 1, OverlayLines::framesPerSecond());
    OverlayLines::draw(*effect13, 2, OverlayLines::cameraPosition(getRenderer()));
    OverlayLines::draw(*effect13, 3, OverlayLines::shadowTriangleCount());
    effect13->render(requester, pass);
}
