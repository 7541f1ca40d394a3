#include "remix/Remix.h"

// The remix's clock: the seeks the keys asked for, the pending marker, the script time from the
// music position (or the fixed clock under render-out), the marker flashes, the dispatch and
// the effects' and scenes' clocks.

#include "app/DemoClock.h"
#include "core/Debug.h"

namespace {

std::int64_t framesOf(double seconds)
{
    return std::int64_t(seconds * Remix::kSoundFrameRate);
}

} // namespace

void Remix::update(double dt)
{
    double step = dt;
    // Each seek moves the music once per frame while its key is held; never before the start.
    if (seekBackward) {
        step = -double(seekStep);
        if (time + step < 0.0)
            step = -time;
        music->skip(framesOf(step));
    }
    if (seekForward) {
        step = double(seekStep);
        if (time + step < 0.0)
            step = -time;
        music->skip(framesOf(step));
    }
    if (pendingMarker != -1) {
        // An unset slot's -100 goes through: the sound system starts such a seek at 0.
        if (pendingMarker >= 0 && pendingMarker < MARKER_COUNT)
            music->setPosition(markers[pendingMarker]);
        else
            debugLine("Remix::update", String("no marker slot ") + pendingMarker);
        pendingMarker = -1;
    }
    if (seekToStart) {
        step = -time;
        music->skip(framesOf(step));
        for (int number : sceneNumbers)
            if (RemixScene* scene = getScene(number))
                scene->time = 0.0;
    }

    if (isTimeFixed()) {
        time += step;
    } else {
        const double old = time;
        const double now = double(music->getPosition()) / double(kSoundFrameRate);
        step = now - old;
        time = now;
        const double from = old * kSoundFrameRate;
        const double to = now * kSoundFrameRate;
        for (int i = 0; i < MARKER_COUNT; ++i)
            if (from <= double(markers[i]) && double(markers[i]) <= to)
                markerFlash[i] = kMarkerFlashFrames;
    }

    if (revision == 1)
        processEventsIncremental(float(time));
    else if (revision == 2)
        processEvents(float(time));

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
        if (scene->time < 0.0)
            scene->time = 0.0;
    }
}
