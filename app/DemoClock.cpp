/*
 * Keeps the demo's time as one count: the sound system's play position in samples while sound is
 * enabled, otherwise the performance counter, or milliseconds when that counter fails. getTime
 * advances the last count and the frame delta; peekTime reads without advancing. A pause freezes
 * the count, and resuming moves the start forward by the paused span. setFixedTime overrides every
 * reading until resetTime.
 */
#include "app/DemoClock.h"

#include "app/SoundSystem.h"
#include "platform/os/Clock.h"

#include <cstdint>

namespace {

bool fixed = false;
double fixedTime = 0.0;
double lastFrameDelta = 0.0;
std::int64_t startCount = 0;
std::int64_t pauseCount = 0;
std::int64_t lastCount = 0;
bool paused = false;
SoundSystem* clockSound = nullptr;

SoundSystem& sound()
{
    // setClockSoundSystem(nullptr) returns the clock to the global soundSystem.
    return clockSound ? *clockSound : soundSystem;
}

struct Reading {
    std::int64_t count;
    double unitsPerSecond;
};

// The source is chosen on every reading.
Reading readSource()
{
    SoundSystem& s = sound();
    if (s.isDisabled()) {
        std::int64_t count = 0;
        std::int64_t frequency = 0;
        if (platform::queryPerformanceCounter(count) && platform::queryPerformanceFrequency(frequency) && frequency > 0)
            return {count, static_cast<double>(frequency)};
        return {static_cast<std::int64_t>(platform::timeGetTime()), 1000.0};
    }
    return {s.getPosition(), static_cast<double>(s.getSampleRate())};
}

} // namespace

void resetTime()
{
    fixed = false;
    fixedTime = 0.0;
    lastFrameDelta = 0.0;
    startCount = 0;
    pauseCount = 0;
    lastCount = 0;
    paused = false;
}

double getTime()
{
    if (fixed)
        return fixedTime;
    const Reading reading = readSource();
    const std::int64_t count = paused ? pauseCount : reading.count;
    lastFrameDelta = static_cast<double>(count - lastCount) / reading.unitsPerSecond;
    lastCount = count;
    return static_cast<double>(count - startCount) / reading.unitsPerSecond;
}

double peekTime()
{
    if (fixed)
        return fixedTime;
    const Reading reading = readSource();
    const std::int64_t count = paused ? pauseCount : reading.count;
    return static_cast<double>(count - startCount) / reading.unitsPerSecond;
}

double getFrameDelta()
{
    getTime();
    return lastFrameDelta;
}

void setTimePaused(bool pause)
{
    if (pause) {
        if (paused)
            return;
        getTime();
        pauseCount = lastCount;
        paused = true;
        sound().setPaused(true);
    } else {
        if (!paused)
            return;
        paused = false;
        getTime();
        // Paused at count 1000 and resumed at 1500, startCount grows by 500, so time resumes at
        // the value it had when paused.
        startCount += lastCount - pauseCount;
        // Once more, so the next frame delta does not contain the pause.
        getTime();
        sound().setPaused(false);
    }
}

void setFixedTime(double t)
{
    fixed = true;
    fixedTime = t;
}

bool isTimeFixed()
{
    return fixed;
}

bool isTimePaused()
{
    return paused;
}

SoundSystem* setClockSoundSystem(SoundSystem* s)
{
    // With none set, the global is returned, so passing the result back restores the earlier
    // source.
    SoundSystem* previous = clockSound ? clockSound : &soundSystem;
    clockSound = s;
    return previous;
}
