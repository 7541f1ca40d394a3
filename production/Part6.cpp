/*
 * Builds the sixth section from three effects (metaballs, fog and spike tunnel), which init
 * creates, initialises and starts, update steps by the same dt, and render draws after the camera
 * is set. Render clears to the fog colour in odd passes and to black in the others, then draws
 * fog, tunnel, metaballs and glow in that order. The tunnel pointer acts as the sign that init has
 * run.
 */
#include "production/Part6.h"

#include "production/SectionCamera.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

namespace {

const Vector eyes[Part6::SHOT_COUNT] = {
    Vector(0.0f, 0.0f, -300.0f),
    Vector(0.0f, 30.0f, -300.0f),
    Vector(0.0f, 0.0f, 300.0f),
    Vector(0.0f, -30.0f, 300.0f),
};

} // namespace

Part6::Part6(MainPart* owner) : GlowSection(owner) {}

Part6::~Part6() = default;

Vector Part6::eye(int shot)
{
    // A shot outside 0..3 falls back to the first eye: eye(7) gives (0, 0, -300).
    return shot >= 0 && shot < SHOT_COUNT ? eyes[shot] : eyes[0];
}

void Part6::init()
{
    Renderer* renderer = getRenderer();
    partTime = 0.0;
    effect9 = new Effect9(renderer);
    effect9->init();
    effect9->setRunning(true);
    fog = new Effect20(renderer);
    fog->init();
    fog->setRunning(true);
    effect23 = new Effect23(renderer);
    effect23->init();
    effect23->setRunning(true);
    shot = ShotCounter();
}

void Part6::update(double dt)
{
    // Before init the tunnel is null, so update and render then do nothing.
    if (!effect23)
        return;
    partTime += dt;
    effect9->update(dt);
    fog->update(dt);
    effect23->update(dt);
}

void Part6::render(EngineObject* requester, int pass)
{
    Renderer* renderer = getRenderer();
    if (!effect23)
        return;
    // The shot steps on each press of note 12 and wraps after four: from shot 3 a press goes back
    // to 0.
    SectionCamera::begin(*this, pass, shot, {CAMERA_NOTE, ShotEdge::Press, SHOT_COUNT},
                         [](int s) { return SectionCamera::lookingAt(eye(s)); });
    // Lighting stays off for the fog, tunnel, metaballs and glow drawn after the clear.
    renderer->setRenderState(RS_LIGHTING, 0);
    // The frame behind the fog in its colour; the glow and layer images on black.
    const Color background = (pass & 1) != 0 ? fog->getColor() : Color(0.0f, 0.0f, 0.0f, 1.0f);
    // Colour, depth and stencil are all reset at depth 1 before anything is drawn.
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER | Renderer::CLEAR_STENCIL, background, 0, 1.0f);
    // The fog stays on for whatever draws next in the pass.
    fog->render(requester, pass);
    effect23->render(requester, pass);
    effect9->render(requester, pass);
    drawGlow(requester, pass);
}
