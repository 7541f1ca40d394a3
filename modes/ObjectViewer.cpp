/*
 * Runs the object viewer. init starts the shared viewer and then makes the shadow-map, water and
 * generated-texture effects and a fog with a fixed colour and a range of 0 to 6.1. update steps
 * the clock and those three effects by the same dt, and onKey hands the time keys this mode's
 * clock and scene. render draws the fog first, clears, draws the scene deferred, then the glow and
 * two overlay lines.
 */
#include "modes/ObjectViewer.h"
#include "modes/ObjectViewerFactory.h"

#include "core/Color.h"
#include "effects/Effect13.h"
#include "effects/Effect20.h"
#include "effects/Effect37.h"
#include "effects/Effect38.h"
#include "effects/Effect39.h"
#include "effects/Effect6.h"
#include "effects/Glow.h"
#include "effects/RadialBlur.h"
#include "modes/OverlayLines.h"
#include "modes/TimeKeys.h"
#include "render/AmbientLight.h"
#include "render/DirectionalLight.h"
#include "render/Renderer.h"
#include "scene/MeshContainer.h"
#include "scene/RM_Object.h"
#include "scene/passes/SkyBox.h"

ObjectViewer::ObjectViewer(Renderer* renderer) : ViewerMainPart(renderer) {}

MainPart* createObjectViewer(Renderer* renderer) { return new ObjectViewer(renderer); }

ObjectViewer::~ObjectViewer()
{
    fog.release();
    generatedTextures.release();
    water.release();
    shadowMap.release();
    lights.clear();
    text.release();
    mirror.release();
    scene.release();
    ambientLight.release();
    radialBlur.release();
    glow.release();
    skyBox.release();
}

void ObjectViewer::init()
{
    startViewer({false, &skyBox, &radialBlur, &glow, &scene, &lights, &text, &mirror, &ambientLight});

    shadowMap = new Effect37(renderer);
    shadowMap->init();
    water = new Effect38(renderer);
    water->init();
    generatedTextures = new Effect39(renderer);
    generatedTextures->init();

    fog = new Effect20(renderer);
    fog->init();
    fog->setColor(Color(0.735f, 0.661f, 0.093f, 1.0f));
    fog->setNearFar(0.0f, 6.1f);
}

void ObjectViewer::update(double dt)
{
    sceneTime += dt;
    shadowMap->update(dt);
    water->update(dt);
    generatedTextures->update(dt);
}

void ObjectViewer::onKey(int virtualKey, bool released)
{
    TimeKeys::onKey(virtualKey, released, sceneTime, scene.get());
}

void ObjectViewer::render(EngineObject* requester, int pass)
{
    fog->render(requester, pass);
    if (pass & PASS_FRAME) {
        placeOrbitCamera(scene.get());
        if (scene)
            scene->update(sceneTime);
    }
    useFirstFileCamera(scene.get());

    // This tests equality, not the bit test used elsewhere: only a pass of exactly PASS_FRAME
    // clears to the fog colour, and any pass with other bits set clears to transparent black.
    const Color clearColor = pass == PASS_FRAME ? fog->getColor() : Color(0.0f, 0.0f, 0.0f, 0.0f);
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, clearColor, 0, 1.0f);
    renderer->updateLights();

    // Without a scene nothing is queued and drawDeferred is skipped, so the frame is just the
    // cleared colour with the glow and overlay.
    if (scene) {
        renderer->setDeferMode(2);
        scene->render(camera.spin());
        renderer->setDeferMode(1);
        renderer->drawDeferred();
    }

    if ((pass & PASS_FRAME) && glowOn)
        glow->render(requester, pass);

    text->clearText();
    OverlayLines::draw(*text, 0, OverlayLines::triangleCount());
    OverlayLines::draw(*text, 1, OverlayLines::framesPerSecond());
    text->render(requester, pass);
}
