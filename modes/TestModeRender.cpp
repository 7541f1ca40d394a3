#include "modes/TestMode.h"

#include "core/Color.h"
#include "effects/Effect1.h"
#include "effects/Effect10.h"
#include "effects/Effect11.h"
#include "effects/Effect12.h"
#include "effects/Effect13.h"
#include "effects/Effect14.h"
#include "effects/Effect15.h"
#include "effects/Effect16.h"
#include "effects/Effect17.h"
#include "effects/Effect18.h"
#include "effects/Effect19.h"
#include "effects/Effect2.h"
#include "effects/Effect20.h"
#include "effects/Effect21.h"
#include "effects/Effect22.h"
#include "effects/Effect23.h"
#include "effects/Effect24.h"
#include "effects/Effect25.h"
#include "effects/Effect26.h"
#include "effects/Effect26Object.h"
#include "effects/Effect27.h"
#include "effects/Effect28.h"
#include "effects/Effect29.h"
#include "effects/Effect3.h"
#include "effects/Effect30.h"
#include "effects/Effect31.h"
#include "effects/Effect32.h"
#include "effects/Effect33.h"
#include "effects/Effect34.h"
#include "effects/Effect35.h"
#include "effects/Effect36.h"
#include "effects/Effect37.h"
#include "effects/Effect38.h"
#include "effects/Effect4.h"
#include "effects/Effect5.h"
#include "effects/Effect6.h"
#include "effects/Effect7.h"
#include "effects/Effect8.h"
#include "effects/Effect9.h"
#include "effects/Glow.h"
#include "modes/OverlayLines.h"
#include "render/AmbientLight.h"
#include "render/DirectionalLight.h"
#include "render/LightSetup.h"
#include "render/Renderer.h"
#include "scene/passes/SkyBox.h"

#include <cmath>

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

    effect1->render(requester, pass);
    effect2->render(requester, pass);
    lightUp();
    effect3->render(requester, pass);
    for (const SmartPtr<Effect4>& pointer : effect4s)
        pointer->render(requester, pass);

    renderer->enableLights();
    renderer->updateLights();
    getRenderer()->setRenderState(RS_LIGHTING, 1);
    effect5->render(requester, pass);
    effect7->render(requester, pass);
    effect8->render(requester, pass);
    effect9->render(requester, pass);

    renderTunnels(requester, pass);
    effect11->setBlend(std::sin(float(sceneTime)) + 1.0f);
    drawRow(*effect11, requester, pass);
    for (Effect* effect : std::initializer_list<Effect*>{
             effect12.get(), effect14.get(), effect15.get(), effect16.get(), effect17.get(), effect18.get(),
             effect19.get(), effect21.get(), effect22.get(), effect23.get(), effect24.get(), effect25.get(),
             effect26.get(), effect26Object.get(), effect27.get(), effect28.get(), effect29.get(), effect31.get(),
             effect32.get(), effect33.get(), effect34.get()})
        drawRow(*effect, requester, pass);
    effect35->setTransform(flyingObjectTransform(float(sceneTime)));
    drawRow(*effect35, requester, pass);
    drawRow(*effect36, requester, pass);
    drawRow(*effect38, requester, pass);

    // The transparent triangles gathered so far are drawn now, before the fur shells.
    renderer->setDeferMode(2);
    renderer->setDeferMode(1);
    renderer->drawDeferred();
    drawRow(*effect30, requester, pass);

    effect6->renderMirror(requester, pass);
    effect37->renderDepth(requester, pass);

    if ((pass & PASS_FRAME) && glowOn)
        glow->render(requester, pass);
    drawOverlay(requester, pass);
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

void TestMode::drawRow(Effect& effect, EngineObject* requester, int pass)
{
    rowLighting();
    effect.render(requester, pass);
}

void TestMode::renderTunnels(EngineObject* requester, int pass)
{
    const int n = effect10s.getSize();
    const float t = float(sceneTime);
    for (int i = 0; i < n; ++i) {
        Effect10& tunnel = *effect10s[i];
        tunnel.setMatrix(tunnelMatrix(i, n, t));
        tunnel.setScroll(tunnelScroll(i));
        tunnel.render(requester, pass);
    }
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
