/*
 * Draws the spikes effect with Part3's camera paths, stepped by a press of the camera note,
 * without lighting. While the pulse note is held, every pass is cleared to black and the spikes
 * draw in second-pass mode. Otherwise only the own pass or the glow pass is cleared. update and
 * render return at once while the spikes are null.
 */
#include "production/Part5.h"

#include "production/Part3.h"
#include "production/SectionCamera.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

Part5::Part5(MainPart* owner) : GlowSection(owner) {}

Part5::~Part5() = default;

void Part5::init()
{
    partTime = 0.0;
    spikes = new Effect24(getRenderer());
    spikes->init();
    spikes->setRunning(true);
    shot = ShotCounter();
}

void Part5::update(double dt)
{
    if (!spikes)
        return;
    partTime += dt;
    spikes->update(dt);
}

void Part5::render(EngineObject* requester, int pass)
{
    Renderer* renderer = getRenderer();
    if (!spikes)
        return;
    // Part3's paths on this section's clock.
    SectionCamera::begin(*this, pass, shot, {CAMERA_NOTE, ShotEdge::Press, SHOT_COUNT},
                         [&](int s) { return SectionCamera::lookingAt(Part3::eye(s, float(partTime))); });
    renderer->setRenderState(RS_LIGHTING, 0);
    const int everything = Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER | Renderer::CLEAR_STENCIL;
    const Color black(0.0f, 0.0f, 0.0f, 1.0f);
    // Held pulse: clear whatever the pass. Released: passes other than the own or glow pass draw
    // over what is already there.
    if (getNote(PULSE_NOTE) != 0) {
        renderer->clear(everything, black, 0, 1.0f);
        spikes->setSecondPass(true);
    } else {
        if (SectionCamera::ownPass(pass) || (pass & PASS_GLOW))
            renderer->clear(everything, black, 0, 1.0f);
        spikes->setSecondPass(false);
    }
    spikes->render(requester, pass);
}
