#include "platform/gfx/FenceKeeper.h"

#include <epoxy/gl.h>

namespace platform {

namespace {

class GlSyncs final : public FenceKeeper::Syncs {
public:
    // A fence sync flushes: the driver queues the scene and the sync refers to its fence.
    void* place() override { return glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0); }
    bool finished(void* sync, bool wait) override
    {
        const GLenum r = wait ? glClientWaitSync(static_cast<GLsync>(sync), GL_SYNC_FLUSH_COMMANDS_BIT, ~GLuint64(0))
                              : glClientWaitSync(static_cast<GLsync>(sync), 0, 0);
        return r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED;
    }
    void remove(void* sync) override { glDeleteSync(static_cast<GLsync>(sync)); }
    void waitForAll() override { glFinish(); }
};

GlSyncs gl;

} // namespace

FenceKeeper::Syncs& FenceKeeper::glSyncs()
{
    return gl;
}

FenceKeeper::FenceKeeper(Syncs* syncs) : syncs(syncs ? syncs : &gl) {}

void FenceKeeper::hold()
{
    if (void* s = syncs->place())
        fences.push_back(s);
    // Drawing that never presents (a long load, a test) lets go as a frame would.
    if (fences.size() >= kMaxHeld)
        endFrame();
}

void FenceKeeper::letGoBefore(size_t index)
{
    for (size_t i = 0; i < index && !fences.empty(); ++i) {
        syncs->remove(fences.front());
        fences.pop_front();
    }
}

void FenceKeeper::endFrame()
{
    if (marker) {
        if (!syncs->finished(marker, false)) {
            if (fences.size() < kMaxHeld)
                return;
            syncs->finished(marker, true);
        }
        syncs->remove(marker);
        marker = nullptr;
        // The marker's scene has finished, so every earlier scene's signal is over; the fence
        // held at markerAt itself may still be signalling and waits for the next marker.
        letGoBefore(markerAt);
    }
    if (fences.empty())
        return;
    // No drawing between: the marker refers to the newest held fence.
    marker = syncs->place();
    markerAt = fences.size() - 1;
}

void FenceKeeper::releaseAll()
{
    if (marker)
        syncs->remove(marker); // the held sync on the same fence still stands
    // endFrame's rule, waited for. A last marker hands over what was drawn since the last hold
    // (else the driver would, as the context goes, and drop the newest held fence then while its
    // signal may be under way); once it has finished, every fence held before its scene goes.
    // Its own scene, the newest held one when nothing was drawn since, stays the driver's last
    // fence until a later scene comes: our syncs on it go, the marker last, and free nothing.
    // Where no marker can be placed, finishing everything handed over proves as much: the
    // newest scene, then the driver's last fence, has finished too.
    marker = syncs->place();
    if (marker)
        syncs->finished(marker, true);
    else
        syncs->waitForAll();
    letGoBefore(fences.size());
    if (marker)
        syncs->remove(marker);
    marker = nullptr;
}

} // namespace platform
