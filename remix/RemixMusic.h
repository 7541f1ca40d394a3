#pragma once

#include <cstdint>

// The music as the remix moves through it: the position in sound frames, seeks, the volume and
// the pause. The program's sound system stands behind it; tests hand the remix their own.
class RemixMusic {
public:
    virtual ~RemixMusic();

    virtual std::int64_t getPosition() const;
    virtual void setPosition(std::int64_t frames);
    // Signed; the sound system keeps the position at 0 or after.
    virtual void skip(std::int64_t frames);
    virtual void setVolume(float volume);
    virtual void setPaused(bool paused);
    virtual bool isPaused() const;

    // The one that plays the program's music.
    static RemixMusic& program();
};
