/*
 * Runs the game mode. init starts the shared viewer and gives each particle a random place, speed
 * and material, kept in three arrays indexed like the particle set. render steps the camera and
 * scene on the frame pass, then draws the sky box, the scene and its copies, the particles, the
 * glow and four overlay lines.
 */
#include "modes/Game.h"
#include "modes/GameFactory.h"

#include "core/Color.h"
#include "core/MathHelpers.h"
#include "core/Matrix.h"
#include "effects/Effect13.h"
#include "effects/Effect6.h"
#include "effects/Glow.h"
#include "effects/common/ParticleDrawing.h"
#include "effects/common/Particles.h"
#include "modes/GameMotion.h"
#include "modes/OverlayLines.h"
#include "render/AmbientLight.h"
#include "render/DirectionalLight.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/MeshContainer.h"
#include "scene/RM_Object.h"
#include "scene/passes/SkyBox.h"

Game::Game(Renderer* renderer) : ViewerMainPart(renderer) {}

MainPart* createGame(Renderer* renderer) { return new Game(renderer); }

Game::~Game()
{
    particleMaterials.clear();
    particleSpeeds.clear();
    particlePositions.clear();
    lights.clear();
    particles.release();
    text.release();
    mirror.release();
    scene.release();
    ambientLight.release();
    glow.release();
    skyBox.release();
}

void Game::init()
{
    startViewer({false, &skyBox, nullptr, &glow, &scene, &lights, &text, &mirror, &ambientLight});

    particles = new Particles(renderer);
    // The two materials differ only in blend op: add brightens what lies behind a particle,
    // reverse subtract darkens it.
    ParticleDrawing::addMaterial(*particles, "BumpGlow", BLEND_ONE, BLEND_ONE, BLENDOP_ADD);
    ParticleDrawing::addMaterial(*particles, "BumpGlow", BLEND_ONE, BLEND_ONE, BLENDOP_REVSUBTRACT);
    particles->addParticles(GameMotion::kParticleCount);
    // Each coordinate is centred on zero and scaled by side = 1,000, so a randomUnit() of 0.75
    // gives 250; this matches drift's wrap at ±500.
    const float side = 2.0f * GameMotion::kParticleReach;
    for (int i = 0; i < particles->getCount(); ++i) {
        const float x = (randomUnit() - 0.5f) * side;
        const float y = (randomUnit() - 0.5f) * side;
        const float z = (randomUnit() - 0.5f) * side;
        particlePositions.add(Vector(x, y, z));
        // Speed is per render call: a randomUnit() of 0.5 gives (0.5 + 0.1) x 30 = 18 units.
        particleSpeeds.add((randomUnit() + 0.1f) * 30.0f);
        particleMaterials.add(randomBelow(2));
    }
}

void Game::render(EngineObject* requester, int pass)
{
    // Camera and scene animation advance only on the frame pass, so extra passes such as the
    // glow's see the same pose.
    if (pass & PASS_FRAME) {
        placeOrbitCamera(scene.get());
        if (scene)
            scene->update(sceneTime);
    }
    useFirstFileCamera(scene.get());

    // The background; the sky box does the clearing.
    skyBox->render(requester, pass);
    renderer->updateLights();
    renderScenes();
    renderParticles();

    if ((pass & PASS_FRAME) && glowOn)
        glow->render(requester, pass);

    text->clearText();
    OverlayLines::draw(*text, 0, OverlayLines::triangleCount());
    OverlayLines::draw(*text, 1, OverlayLines::framesPerSecond());
    OverlayLines::draw(*text, 2, OverlayLines::cameraPosition(renderer));
    OverlayLines::draw(*text, 3, OverlayLines::shadowTriangleCount());
    text->render(requester, pass);
}

void Game::renderScenes()
{
    const float t = float(sceneTime);
    Matrix placement = camera.spin();
    const Vector light = GameMotion::lightPosition(t);
    // Shadow casting from the circling light is switched on just for the first draw and off right
    // after it, so only the scene at the origin casts shadows.
    if (scene)
        scene->setShadowCasting(light, 4000.0f, true);
    renderer->setDeferMode(2);
    if (scene) {
        scene->render(placement);
        scene->disableShadowCasting(true);
        // placement keeps camera.spin()'s rotation and only its translation changes, so every copy
        // turns with the main scene.
        placement.setTranslation(light);
        scene->render(placement);
        for (int i = 0; i < GameMotion::kCopies; ++i) {
            placement.setTranslation(GameMotion::copyPosition(t, i));
            scene->render(placement);
        }
    }
    renderer->setDeferMode(1);
    renderer->drawDeferred();
}

void Game::renderParticles()
{
    for (int i = 0; i < particles->getCount(); ++i) {
        Particle* particle = particles->getParticle(i);
        particle->color = Color(1.0f, 1.0f, 1.0f, 1.0f);
        particle->size = 10.0f;
        particle->angle = 0.0f;
        particle->material = particleMaterials[i];
        particle->position = particlePositions[i];
        // The particle is written from its stored place before drift moves it, so the drawn place
        // lags the stored one by one step; drift runs on every render call, not once per frame.
        GameMotion::drift(particlePositions[i], particleSpeeds[i]);
    }
    renderer->setObjectTransform(Matrix(), 0);
    particles->render();
}
