/*
 * Shared base of the viewer modes: it passes note, fader and mouse input on to NoteSlots, the
 * engine context and the orbit camera, and gives modes helpers for init and for the view of each
 * frame. A mode's init calls startViewer, which fills whichever members its ViewerStartup points
 * at, then ends loading with presentEmptyFrameAndEndLoading. Each frame a mode may call
 * placeOrbitCamera and then useFirstFileCamera, which replaces the orbit view when enabled.
 */
#include "modes/ViewerMainPart.h"

#include "app/LoadingScreen.h"
#include "app/ScreenShot.h"
#include "core/Color.h"
#include "core/IniFile.h"
#include "effects/Effect13.h"
#include "effects/Effect6.h"
#include "effects/Glow.h"
#include "effects/RadialBlur.h"
#include "modes/FloorMirror.h"
#include "modes/ViewerLights.h"
#include "render/AmbientLight.h"
#include "render/DirectionalLight.h"
#include "render/Renderer.h"
#include "render/EngineContext.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneCamera.h"
#include "scene/RM_Object.h"
#include "scene/passes/SkyBox.h"

ViewerMainPart::ViewerMainPart(Renderer* renderer) : renderer(renderer)
{
    setCurrent(this);
    setResourceContext(renderer);
}

ViewerMainPart::~ViewerMainPart() = default;

int ViewerMainPart::getNote(int index)
{
    return notes.get(index);
}

float ViewerMainPart::getFader(int index)
{
    return engineContext.getFader(index);
}

void ViewerMainPart::screenShot()
{
    saveScreenShot(renderer);
}

void ViewerMainPart::onKey(int, bool) {}

void ViewerMainPart::setFader(int index, float value)
{
    engineContext.setFader(index, value);
}

void ViewerMainPart::setNote(int index, int velocity)
{
    notes.set(index, velocity);
}

void ViewerMainPart::startViewer(const ViewerStartup& startup)
{
    // Started before anything else is built; presentEmptyFrameAndEndLoading is what lets it go.
    if (startup.loadingScreen)
        startLoadingScreen(renderer);
    if (startup.skyBox) {
        *startup.skyBox = new SkyBox(renderer);
        (*startup.skyBox)->create(demoConfig.getString("skyBoxFileName"));
    }
    if (startup.radialBlur) {
        *startup.radialBlur = new RadialBlur(renderer);
        (*startup.radialBlur)->init(20);
    }
    if (startup.glow) {
        *startup.glow = new Glow(renderer);
        (*startup.glow)->init(10, 0.05f);
    }
    // A failed load stores null, which placeOrbitCamera and useFirstFileCamera both accept.
    if (startup.scene)
        *startup.scene = loadConfiguredScene();
    if (startup.coloredLights)
        ViewerLights::addColoredLights(renderer, *startup.coloredLights);
    if (startup.text) {
        *startup.text = new Effect13(renderer);
        (*startup.text)->init(true, 0);
    }
    if (startup.mirror)
        *startup.mirror = makeFloorMirror(renderer);
    if (startup.ambientLight)
        *startup.ambientLight = ViewerLights::makeAmbientLight(renderer);
}

SmartPtr<MeshContainer> ViewerMainPart::loadConfiguredScene()
{
    SmartPtr<MeshContainer> loaded = RM_Object::global().getObject(demoConfig.getString("loadedObject"));
    if (loaded) {
        // Timers start at the mode's current sceneTime, so the scene's animation runs on the
        // mode's own clock.
        loaded->startTimers(sceneTime);
        loaded->setLights(true);
    }
    return loaded;
}

void ViewerMainPart::presentEmptyFrameAndEndLoading()
{
    renderer->beginScene();
    // Both colour and depth are cleared, depth to 1.0.
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0.0f, 0.0f, 0.0f, 0.0f), 0, 1.0f);
    renderer->endScene();
    renderer->present();
    endLoadingScreen();
}

void ViewerMainPart::placeOrbitCamera(MeshContainer* scene)
{
    // Stepped first, so camera.distance below is read after this frame's step.
    camera.step(OrbitCamera::Scales::fromConfig());
    float radius = 1.0f;
    Vector centre(0.0f, 0.0f, 0.0f);
    if (scene) {
        radius = scene->getBoundingBox()->radius;
        centre = scene->getBoundingBox()->center;
    }
    // The eye distance scales with the scene: distance 3 and radius 10 put the eye 30 units from
    // the box centre.
    renderer->setViewTransform(camera.view(camera.distance * radius, centre));
}

void ViewerMainPart::useFirstFileCamera(MeshContainer* scene)
{
    if (!scene || !demoConfig.getBool("useFirstFileCam"))
        return;
    // Index 0 is the scene's first camera; a scene without one leaves the view as it was.
    SmartPtr<OneCamera> sceneCamera = scene->getOneCamera(0);
    if (sceneCamera)
        renderer->setViewTransform(sceneCamera->getMatrix());
}
