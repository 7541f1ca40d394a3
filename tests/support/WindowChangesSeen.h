#pragma once

#include <SDL.h>

#include <mutex>
#include <vector>

// The window changes SDL reports while it lasts (SDL_WINDOWEVENT_SHOWN, _SIZE_CHANGED, ...),
// each seen through an event watch the moment the call that makes it reports it, before any
// pump, with whether a wait on the display (platform::DisplayWait) was under way then. Set a
// stop check whose display bound is 0 first: every wait under way is past it at once.
class WindowChangesSeen {
public:
    struct Change {
        Uint8 event = 0;
        bool inAWait = false;
    };

    WindowChangesSeen();
    ~WindowChangesSeen();
    WindowChangesSeen(const WindowChangesSeen&) = delete;
    WindowChangesSeen& operator=(const WindowChangesSeen&) = delete;

    std::vector<Change> changes() const;
    bool saw(Uint8 event) const;
    void clear();

private:
    static int SDLCALL watch(void* self, SDL_Event* event);
    mutable std::mutex m_mutex;
    std::vector<Change> m_changes;
};
