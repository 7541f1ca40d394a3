/*
 * Draws a sky box, fog, an optional overlay and the spiral tubes, followed by the glow, with the
 * camera on one of five paths that a press of note 12 steps through. init creates every effect but
 * the sky box stopped. render sets their running flags from the notes on each call. update and
 * render do nothing until the tubes exist.
 */
#include "production/Part2.h"

#include "core/MathHelpers.h"
#include "production/SectionCamera.h"
#include "render/Renderer.h"

Part2::Part2(MainPart* owner) : GlowSection(owner) {}

Part2::~Part2() = default;

Vector Part2::eye(int shot, float t)
{
    // The paths circle on the angle 1.5 t, and paths 1, 3 and 4 bob with 500 sin t.
    const float t15 = 1.5f * t;
    switch (shot) {
    case 1:
        return Vector(-2000.0f * mathSin(t15), -1500.0f - 500.0f * mathSin(t), -2000.0f * mathCos(t15));
    case 2:
        return Vector(-400.0f, -1000.0f, -2000.0f);
    case 3:
        // Negating the angle mirrors x, so this path circles the other way from path 1.
        return Vector(-2000.0f * mathSin(-t15), -1500.0f - 500.0f * mathSin(t), -2000.0f * mathCos(-t15));
    case 4:
        return Vector(-2000.0f * mathSin(t15), -1500.0f - 500.0f * mathSin(t), -2000.0f * mathCos(-t15));
    default:
        // Path 0 alone has a positive y of 1500 to 2000. Paths 1, 3 and 4 have y between -2000 and
        // -1000.
        return Vector(-2000.0f * mathSin(t15), 1500.0f + 500.0f * mathSin(t), -2000.0f * mathCos(t15));
    }
}

void Part2::init()
{
    Renderer* renderer = getRenderer();
    partTime = 0.0;
    skyBox = new SkyBox(renderer);
    skyBox->create("farbverl1");
    background = new Effect2(renderer);
    background->init("bump2");
    background->setRunning(false);
    fog = new Effect20(renderer);
    fog->init();
    fog->setRunning(false);
    spirals = new Effect33(renderer);
    spirals->init();
    spirals->setRunning(false);
    shot = ShotCounter();
}

void Part2::update(double dt)
{
    if (!spirals)
        return;
    partTime += dt;
    background->update(dt);
    fog->update(dt);
    spirals->update(dt);
}

void Part2::render(EngineObject* requester, int pass)
{
    if (!spirals)
        return;
    SectionCamera::begin(*this, pass, shot, {CAMERA_NOTE, ShotEdge::Press, SHOT_COUNT},
                         [&](int s) { return SectionCamera::lookingAt(eye(s, float(partTime))); });
    // The fog runs unless note 14 is held.
    fog->setRunning(getNote(NO_FOG_NOTE) == 0);
    fog->render(requester, pass);
    // The sky box clears the target in the passes where it draws.
    skyBox->render(requester, pass);
    background->setRunning(getNote(OVERLAY_NOTE) != 0);
    background->render(requester, pass);
    // The tubes were stopped in init and start here on the first render.
    spirals->setRunning(true);
    spirals->render(requester, pass);
    drawGlow(requester, pass);
}
