#pragma once

#include "remix/RemixMusic.h"

#include <cstdint>
#include <string>
#include <vector>

// Music that stands still where the test puts it and records what the remix asks of it; a seek
// moves it (kept at 0 or after, as the sound system keeps it).
class FakeMusic : public RemixMusic {
public:
    std::int64_t getPosition() const override { return position; }
    void setPosition(std::int64_t frames) override
    {
        calls.push_back("setPosition " + std::to_string(frames));
        position = frames < 0 ? 0 : frames;
    }
    void skip(std::int64_t frames) override
    {
        calls.push_back("skip " + std::to_string(frames));
        position = position + frames < 0 ? 0 : position + frames;
    }
    void setVolume(float volume) override { calls.push_back("setVolume " + std::to_string(int(volume * 100))); }
    void setPaused(bool pause) override
    {
        calls.push_back(pause ? "pause" : "resume");
        paused = pause;
    }
    bool isPaused() const override { return paused; }

    std::int64_t position = 0;
    bool paused = false;
    std::vector<std::string> calls;
};
