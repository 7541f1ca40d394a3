/*
 * Runs the tunnel viewer. init makes the sky box, the overlay text and the tunnel. update steps
 * the clock and the tunnel by one dt, and render draws the sky box, the tunnel, the deferred batch
 * and the overlay lines, in that order. update and render both dereference the tunnel, so init
 * comes first.
 */
#include "modes/Demo3.h"
#include "modes/Demo3Factory.h"

#include "effects/Effect13.h"
#include "effects/Effect40.h"
#include "modes/OverlayLines.h"
#include "render/Renderer.h"
#include "scene/passes/SkyBox.h"

Demo3::Demo3(Renderer* renderer) : ViewerMainPart(renderer) {}

MainPart* createDemo3(Renderer* renderer) { return new Demo3(renderer); }

Demo3::~Demo3()
{
    tunnel.release();
    text.release();
    skyBox.release();
}

void Demo3::init()
{
    startViewer({true, &skyBox, nullptr, nullptr, nullptr, nullptr, &text});
    tunnel = new Effect40(renderer);
    tunnel->init();
}

void Demo3::precache()
{
    presentEmptyFrameAndEndLoading();
}

void Demo3::update(double dt)
{
    sceneTime += dt;
    tunnel->update(dt);
}

void Demo3::render(EngineObject* requester, int pass)
{
    // The camera is stepped and aimed only on the frame pass, so other passes neither move nor
    // re-aim it; it always looks at the origin from distance x kReach.
    if (pass & PASS_FRAME) {
        camera.step(OrbitCamera::Scales::fromConfig());
        renderer->setViewTransform(camera.view(camera.distance * kReach, Vector(0.0f, 0.0f, 0.0f)));
    }

    // The sky box does the clearing.
    skyBox->render(requester, pass);
    tunnel->render(requester, pass);

    renderer->updateLights();
    renderer->setDeferMode(1);
    renderer->drawDeferred();

    text->clearText();
    OverlayLines::draw(*text, 0, OverlayLines::triangleCount());
    OverlayLines::draw(*text, 1, OverlayLines::framesPerSecond());
    OverlayLines::draw(*text, 2, timeLine(sceneTime));
    text->render(requester, pass);
}

String Demo3::timeLine(double sceneTime)
{
    return String("Time:") + float(sceneTime);
}
