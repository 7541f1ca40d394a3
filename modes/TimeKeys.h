#pragma once

class MeshContainer;

// The viewers' time keys on their own clock and scene:
//   'A' pressed   the clock back to 0 and the scene's timers restarted
//   'B' pressed   the bookmark takes the clock's time
//   'C' pressed   the clock jumps to the bookmark and the timers restart at 0, so the next
//                 update shows the scene at the bookmark
// The bookmark is one value for the whole program: the first key event of the run (any key,
// pressed or released) sets it to the clock's time after that event's 'A' handling.
// Releases do nothing else; a null scene is left alone.
class TimeKeys {
public:
    static void onKey(int virtualKey, bool released, double& sceneTime, MeshContainer* scene);

    static double getBookmark() { return bookmark; }
    // Back to the state before the first key event (a new run in the same process).
    static void forgetBookmark();

private:
    static double bookmark;
    static bool bookmarkSet;
};
