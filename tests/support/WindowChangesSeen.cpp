/*
 * Registers an SDL event watch for the object's lifetime; the watch appends each window event with
 * the display-wait flag of that moment, and the readers copy or search the list under the same
 * mutex.
 */
#include "tests/support/WindowChangesSeen.h"

#include "platform/os/StopSignals.h"

#include <algorithm>

WindowChangesSeen::WindowChangesSeen()
{
    SDL_AddEventWatch(&WindowChangesSeen::watch, this);
}

WindowChangesSeen::~WindowChangesSeen()
{
    SDL_DelEventWatch(&WindowChangesSeen::watch, this);
}

std::vector<WindowChangesSeen::Change> WindowChangesSeen::changes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_changes;
}

bool WindowChangesSeen::saw(Uint8 event) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_changes.begin(), m_changes.end(), [event](const Change& c) { return c.event == event; });
}

void WindowChangesSeen::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_changes.clear();
}

int SDLCALL WindowChangesSeen::watch(void* self, SDL_Event* event)
{
    if (event->type != SDL_WINDOWEVENT)
        return 1;
    WindowChangesSeen& seen = *static_cast<WindowChangesSeen*>(self);
    // The watch runs on whichever thread pushes the event, so the list is guarded against the
    // test's reads.
    std::lock_guard<std::mutex> lock(seen.m_mutex);
    // The flag is sampled as the event is reported, not when it is later pumped.
    seen.m_changes.push_back({event->window.event, platform::isStuckOnTheDisplay()});
    return 1;
}
