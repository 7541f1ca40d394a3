#pragma once

// How far the show has come: flags of the whole run, kept outside the production's main part,
// that only ever turn from false to true (nothing in the program sets them back).
struct ShowProgress {
    // Fader 13 has been seen above 1e-7: the start signal of waitForFader was given.
    bool faderMoved = false;
    // Part4, the last section, has been drawn.
    bool part4Shown = false;
    // The end screen is on, for the rest of the run.
    bool endScreenOn = false;
};

extern ShowProgress showProgress;
