#pragma once

// The camera-shot counter of the production's sections: note 12 steps to the next shot and
// the count wraps. Some sections step on the press of the note, some on its release; holding
// the note over many frames and passes steps once.
enum class ShotEdge { Press, Release };

struct ShotCounter {
    int shot = 0;
    bool latch = false;
};

// One call per pass while the section is drawn: `held` is whether note 12 is held now,
// `shotCount` the number of shots before the count wraps to 0.
void advanceShot(ShotCounter& counter, bool held, ShotEdge edge, int shotCount);
