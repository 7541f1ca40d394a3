/*
 * Plays the loaded "hakenbogen" scene through its first camera in fog, and a press of note 12
 * restarts the scene's timers. init loads the scene and creates the fog and the ambient light.
 * update and render return at once while the fog is null, and every use of the scene checks for
 * null.
 */
#include "production/Part4.h"

#include "production/SectionCamera.h"
#include "render/EngineContext.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/nodes/OneCamera.h"
#include "scene/RM_Object.h"

Part4::Part4(MainPart* owner) : GlowSection(owner) {}

Part4::~Part4() = default;

void Part4::init()
{
    Renderer* renderer = getRenderer();
    partTime = 0.0;
    scene = RM_Object::global().getObject("hakenbogen");
    if (scene) {
        // The timers start at part time 0.
        scene->startTimers(partTime);
        scene->setLights(true);
    }
    fog = new Effect20(renderer);
    fog->init();
    fog->setRunning(false);
    // Near and far are set once here; render only switches the fog on and off.
    fog->setNearFar(kFogNear, kFogFar);
    ambient = new AmbientLight(renderer, engineContext.clearColor);
    restart = ShotCounter();
}

void Part4::update(double dt)
{
    if (!fog)
        return;
    partTime += dt;
    // The scene gets the absolute section time, not the step.
    if (scene)
        scene->update(partTime);
}

void Part4::render(EngineObject* requester, int pass)
{
    Renderer* renderer = getRenderer();
    if (!fog)
        return;
    renderer->disableLights();
    // Each press restarts the animation at the moment of the press.
    const bool wasHeld = restart.latch;
    advanceShot(restart, getNote(RESTART_NOTE) != 0, ShotEdge::Press, 1);
    // Comparing the latch before and after the advance catches only the moment the press begins,
    // so holding the note restarts the animation once.
    if (!wasHeld && restart.latch && scene)
        scene->startTimers(partTime);
    const bool ownPass = SectionCamera::ownPass(pass);
    if (ownPass && scene)
        if (SmartPtr<OneCamera> camera = scene->getOneCamera(0))
            renderer->setViewTransform(camera->getMatrix());
    const int everything = Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER | Renderer::CLEAR_STENCIL;
    // The own pass clears to the fog colour and the glow pass clears to black. Any other pass is
    // drawn without a clear.
    if (ownPass)
        renderer->clear(everything, fog->getColor(), 0, 1.0f);
    else if (pass & PASS_GLOW)
        renderer->clear(everything, Color(0.0f, 0.0f, 0.0f, 1.0f), 0, 1.0f);
    renderer->setRenderState(RS_LIGHTING, 1);
    // With a glow, the ambient light keeps the clear colour it was given in init.
    if (!hasGlow())
        ambient->setColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    ambient->setEnabled(true);
    fog->setRunning(true);
    fog->render(requester, pass);
    if (scene) {
        scene->setLights(true);
        scene->render(Matrix());
    }
    // Fog off again, so what draws after the section is not fogged.
    fog->setRunning(false);
    fog->render(requester, pass);
}
