#include "platform/gfx/FenceKeeper.h"

#include <epoxy/gl.h>

namespace platform {

void FenceKeeper::hold()
{
    // A fence sync flushes: the driver queues the scene and the sync refers to its fence.
    if (GLsync s = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0))
        fences.push_back(s);
    // Drawing that never presents (a long load, a test) lets go as a frame would.
    if (fences.size() >= kMaxHeld)
        endFrame();
}

void FenceKeeper::letGoBefore(size_t index)
{
    for (size_t i = 0; i < index && !fences.empty(); ++i) {
        glDeleteSync(static_cast<GLsync>(fences.front()));
        fences.pop_front();
    }
}

void FenceKeeper::endFrame()
{
    if (marker) {
        GLenum r = glClientWaitSync(static_cast<GLsync>(marker), 0, 0);
        if (r == GL_TIMEOUT_EXPIRED && fences.size() < kMaxHeld)
            return;
        if (r == GL_TIMEOUT_EXPIRED)
            glClientWaitSync(static_cast<GLsync>(marker), GL_SYNC_FLUSH_COMMANDS_BIT, ~GLuint64(0));
        glDeleteSync(static_cast<GLsync>(marker));
        marker = nullptr;
        // The marker's scene has finished, so every earlier scene's signal is over; the fence
        // held at markerAt itself may still be signalling and waits for the next marker.
        letGoBefore(markerAt);
    }
    if (fences.empty())
        return;
    // No drawing between: the marker refers to the newest held fence.
    marker = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    markerAt = fences.size() - 1;
}

void FenceKeeper::releaseAll()
{
    if (marker)
        glDeleteSync(static_cast<GLsync>(marker));
    marker = nullptr;
    if (fences.empty())
        return;
    glClientWaitSync(static_cast<GLsync>(fences.back()), GL_SYNC_FLUSH_COMMANDS_BIT, ~GLuint64(0));
    letGoBefore(fences.size());
}

} // namespace platform
