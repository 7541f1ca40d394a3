/*
 * Advances and draws the remix each frame. update takes the new time from a fixed step or from the
 * sound position, flashes any marker it passed, and runs the script dispatch for the revision. It
 * then steps the effect clocks and the running scenes by the same step. render only clears the
 * target and depth buffer on passes with bit 1. precache draws one cleared frame with the effects
 * and layers switched on, then switches them off.
 */
#include "remix/Remix.h"

// The frame of the remix mode: the script time, the dispatch and the clocks (update), the
// keys, the picture (render) and the precache.

#include "app/DemoClock.h"
#include "app/LoadingScreen.h"
#include "app/SoundSystem.h"
#include "render/EngineContext.h"
#include "render/Renderer.h"

void Remix::update(double dt)
{
    double step = dt;
    if (isTimeFixed()) {
        time += step;
    } else {
        const double old = time;
        // Sound frames divided by the rate give seconds. The step is the difference from the
        // previous time, so it is negative after a seek backwards.
        const double now = double(soundSystem.getPosition()) / double(SOUND_FRAME_RATE);
        step = now - old;
        time = now;
        // Markers are in sound frames. A marker from the old position up to the new one, both ends
        // included, is flashed for 37 frames.
        const double from = old * SOUND_FRAME_RATE;
        const double to = now * SOUND_FRAME_RATE;
        for (int i = 0; i < MARKER_COUNT; ++i)
            if (from <= double(markers[i]) && double(markers[i]) <= to)
                markerFlash[i] = 37;
    }

    if (revision == 1)
        processEventsIncremental(float(time));
    else if (revision == 2)
        processEvents(float(time));

    // Null slots are skipped. Each clock gets the same step as the scenes below.
    EngineObject* clocks[] = {fog.get(), fader.get(), water.get(), effect41.get(), effect42.get(),
                              effect46.get(), effect47.get(), particles.get()};
    for (EngineObject* clock : clocks)
        if (clock)
            clock->update(step);

    for (int number : sceneNumbers) {
        RemixScene* scene = getScene(number);
        if (!scene || !scene->running)
            continue;
        scene->time += scene->timeScale * step;
        // A negative step can push a scene below zero, so its time is held at 0.
        if (scene->time < 0.0)
            scene->time = 0.0;
    }
}

void Remix::onKey(int, bool) {}

void Remix::render(EngineObject*, int pass)
{
    if (!(pass & 1))
        return;
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
}

void Remix::precache()
{
    renderer->beginScene();
    setAllEffectsRunning(true);
    if (layers)
        layers->setActive(true);
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
    renderer->endScene();
    renderer->present();
    endLoadingScreen();
    // Every effect starts the performance switched off; the commands switch them on.
    setAllEffectsRunning(false);
    if (layers)
        layers->setActive(false);
}
