/*
 * Draws the funnel tunnel, in fog and a sky box unless note 16 is held, then a lit torus while
 * note 14 is held, and finally the glow. The camera follows one of five paths that Part5 reuses,
 * stepped by a press of note 12. init creates the effects and the two lights. update, precache and
 * render return at once while the torus is null.
 */
#include "production/Part3.h"

#include "core/MathHelpers.h"
#include "production/SectionCamera.h"
#include "render/LightSetup.h"
#include "render/EngineContext.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"

Part3::Part3(MainPart* owner) : GlowSection(owner) {}

Part3::~Part3() = default;

Vector Part3::eye(int shot, float t)
{
    // Paths circle on the angle 1.5 t. Path 2 keeps y at -1000, and paths 1, 3 and 4 bob by 200
    // sin t.
    const float t15 = 1.5f * t;
    switch (shot) {
    case 1:
        return Vector(-1500.0f * mathSin(t15), 200.0f * mathSin(t), -1000.0f * mathCos(t15));
    case 2:
        return Vector(-400.0f * mathSin(-t15), -1000.0f, -1000.0f * mathCos(-t15));
    case 3:
        return Vector(-1500.0f * mathSin(-t15), -200.0f * mathSin(t), -1000.0f * mathCos(-t15));
    case 4:
        return Vector(-1500.0f * mathSin(t15), -200.0f * mathSin(t), -1500.0f * mathCos(-t15));
    default:
        return Vector(-1000.0f * mathSin(t15), 200.0f * mathSin(t), -1000.0f * mathCos(t15));
    }
}

void Part3::init()
{
    Renderer* renderer = getRenderer();
    partTime = 0.0;
    skyBox = new SkyBox(renderer);
    skyBox->create("farbverl1");
    fog = new Effect20(renderer);
    fog->init();
    fog->setRunning(false);
    tunnel = new Effect21(renderer);
    tunnel->init();
    tunnel->setRunning(false);
    torus = new Effect3(renderer);
    torus->init();
    torus->setRunning(true);
    light = new DirectionalLight(renderer);
    // The ambient light takes the production's clear colour, the same colour render clears the
    // target to.
    ambient = new AmbientLight(renderer, engineContext.clearColor);
    shot = ShotCounter();
}

void Part3::update(double dt)
{
    if (!torus)
        return;
    partTime += dt;
    torus->update(dt);
    tunnel->update(dt);
}

void Part3::precache()
{
    if (!torus)
        return;
    update(0.0);
    // The torus gets one more zero step and is drawn directly, because render draws it only while
    // note 14 is held.
    torus->update(0.0);
    torus->render(nullptr, PASS_FRAME);
    render(nullptr, PASS_FRAME);
}

void Part3::render(EngineObject* requester, int pass)
{
    Renderer* renderer = getRenderer();
    if (!torus)
        return;
    SectionCamera::begin(*this, pass, shot, {CAMERA_NOTE, ShotEdge::Press, SHOT_COUNT},
                         [&](int s) { return SectionCamera::lookingAt(eye(s, float(partTime))); });
    // Target and depth are cleared, but not the stencil.
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
    // While note 16 is held the fog is switched off and the sky box is skipped.
    if (getNote(BARE_NOTE) == 0) {
        fog->setRunning(true);
        fog->render(requester, pass);
        skyBox->render(requester, pass);
    } else {
        fog->setRunning(false);
    }
    // The tunnel's running flag follows note 15 on each call. It is still rendered when stopped.
    tunnel->setRunning(getNote(STOP_NOTE) == 0);
    tunnel->render(requester, pass);
    // Lighting is set after the tunnel and before the torus.
    LightSetup::whiteKeyLighting(renderer, *light, *ambient);
    if (getNote(TORUS_NOTE) != 0)
        torus->render(requester, pass);
    drawGlow(requester, pass);
}
