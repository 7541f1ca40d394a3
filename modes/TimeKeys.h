#pragma once

class MeshContainer;

// The viewers' time keys on their own clock and scene:
//   'A' pressed   the clock back to 0 and the scene's timers restarted
//   'B' pressed   the bookmark takes the clock's time
//   'C' pressed   the clock jumps to the bookmark and the timers restart at 0, so the next
//                 update shows the scene at the bookmark
// A bookmark is set by the first key event it sees (any key, pressed or released) to the
// clock's time after that event's 'A' handling. The viewer modes share one for the whole
// program; a mode may keep its own. Releases do nothing else; a null scene is left alone.
class TimeKeys {
public:
    struct Bookmark {
        double time = 0.0;
        bool set = false;
    };

    // True when the clock jumped ('A' or 'C' pressed).
    static bool onKey(int virtualKey, bool released, double& sceneTime, MeshContainer* scene,
                      Bookmark& bookmark = shared);

    static double getBookmark() { return shared.time; }
    // Back to the state before the first key event (a new run in the same process).
    static void forgetBookmark() { shared = Bookmark(); }

private:
    static Bookmark shared;
};
