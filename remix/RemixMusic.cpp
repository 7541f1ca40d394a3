/*
 * Every RemixMusic call is passed straight to the program's sound system. program() hands out one
 * function-local static instance, built on its first call.
 */
#include "remix/RemixMusic.h"

#include "app/SoundSystem.h"

RemixMusic::~RemixMusic() = default;

std::int64_t RemixMusic::getPosition() const { return soundSystem.getPosition(); }

void RemixMusic::setPosition(std::int64_t frames) { soundSystem.setPosition(frames); }

void RemixMusic::skip(std::int64_t frames) { soundSystem.skip(frames); }

void RemixMusic::setVolume(float volume) { soundSystem.setVolume(volume); }

void RemixMusic::setPaused(bool paused) { soundSystem.setPaused(paused); }

bool RemixMusic::isPaused() const { return soundSystem.isPaused(); }

RemixMusic& RemixMusic::program()
{
    static RemixMusic music;
    return music;
}
