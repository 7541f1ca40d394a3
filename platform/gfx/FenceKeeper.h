#pragma once

#include <cstddef>
#include <deque>

namespace platform {

// Keeps the software rasteriser from freeing a fence under its own threads.
//
// Mesa's llvmpipe (22.3 and 25.0 alike) tells that a scene is finished by reading its fence's
// count without the fence's lock, and lets go of the scene's reference there and then: when a
// new scene is begun, when a flush replaces its "last fence", when a sync object is waited on.
// The rasteriser thread that counted last may still be inside the fence's signal, holding the
// fence's mutex (on a busy machine it can be preempted there for milliseconds). When the
// reference let go was the last one, the fence is freed under that thread, and its unlock writes
// into the freed block: the heap damage glibc reports much later inside malloc.
//
// So every scene the device hands over keeps one more reference, a sync object nobody waits on,
// until a later scene is seen finished: the rasteriser's threads take a scene only after all of
// them have left the previous one, signal included. Once a frame, a marker (a second sync on the
// newest held fence) is checked without waiting; when it has finished, every fence held before
// it is let go. The marker's own check may let go of its reference early: the held one on the
// same fence still stands.
class FenceKeeper {
public:
    // The sync objects the keeper places, checks and deletes: GL's, or a test's stand-in.
    class Syncs {
    public:
        virtual ~Syncs() = default;
        // Hands what was drawn since the last call to the rasteriser; the sync refers to the
        // fence of the newest scene handed over (with nothing drawn since, the same as before).
        virtual void* place() = 0;
        // Whether the sync's scene has finished; with `wait`, first waits until it has.
        virtual bool finished(void* sync, bool wait) = 0;
        virtual void remove(void* sync) = 0;
        // Hands what was drawn since the last call to the rasteriser and waits until every
        // scene handed over has finished: where no sync can be placed.
        virtual void waitForAll() = 0;
    };

    // Beyond this many held fences the check waits for its marker; drawing that never presents
    // is checked once this many are held.
    static constexpr size_t kMaxHeld = 4096;

    // `syncs` (not owned) for a test; by default GL's, on the context current at each call.
    explicit FenceKeeper(Syncs* syncs = nullptr);
    // GL's sync objects, the keeper's by default, on the context current at each call.
    static Syncs& glSyncs();

    // GL current. Hands what was drawn since the last call to the rasteriser and holds the
    // fence of that scene.
    void hold();
    // GL current, once a frame: lets go of what a finished marker proves done, then sets a new
    // marker on the newest held fence. Waits only when kMaxHeld are held.
    void endFrame();
    // GL current, the device going away: hands over what was drawn since the last hold, waits
    // for it and lets go of every fence, each once a later scene has finished but the newest,
    // which the driver keeps as its last fence. Without a marker to wait on, waits for all.
    void releaseAll();

    size_t heldCount() const { return fences.size(); }

private:
    void letGoBefore(size_t index);

    Syncs* syncs;
    std::deque<void*> fences; // held sync objects, oldest first, each on a later scene
    void* marker = nullptr;   // on the same fence as fences[markerAt]
    size_t markerAt = 0;
};

} // namespace platform
