#pragma once

#include "production/ShowProgress.h"

// What the performer's input asks of one production frame, worked out before anything is
// drawn: the section the held notes choose, the layer values the faders give, and the end
// screen's value.
class CubeCues {
public:
    enum { SECTION_COUNT = 12 };
    // Notes with a fixed role.
    enum { END_NOTE = 5, TEXT_NOTE = 23 };
    // Faders with a fixed role: 10 to 17 drive the layers, 13 also starts a waitForFader run.
    enum { FIRST_LAYER_FADER = 10, FADE_FADER = 13, LOGO_FADER = 17 };

    // The section notes in the order they are tested (white keys choose sections 1 to 7,
    // black keys 8 to 12); sectionNotes[i] chooses section i.
    static const int sectionNotes[SECTION_COUNT];

    // Every section note is asked in that order and each held one chooses its section, so
    // the last held one wins; none held keeps `current`. noteHeld(n) tells whether note n is
    // held.
    template <class NoteHeld>
    static int chooseSection(int current, NoteHeld noteHeld)
    {
        for (int section = 0; section < SECTION_COUNT; ++section)
            if (noteHeld(sectionNotes[section]))
                current = section;
        return current;
    }

    struct LayerValues {
        float layer1, layer2, layer3, layer4, layer5, layer6, layers, logo;
    };
    // fader(i) reads fader i: layer1 2 - 2 x fader 10 (2 is off), layer2 ... layer6 faders 11
    // to 15, both lyric layers fader 16, the logo 2 x fader 17.
    template <class Fader>
    static LayerValues layerValues(Fader fader)
    {
        LayerValues v;
        v.layer1 = 2.0f - 2.0f * fader(10);
        v.layer2 = fader(11);
        v.layer3 = fader(12);
        v.layer4 = fader(13);
        v.layer5 = fader(14);
        v.layer6 = fader(15);
        v.layers = fader(16);
        v.logo = 2.0f * fader(17);
        return v;
    }

    // The end screen's value: it switches on (2.0, for good) the first time the end note is
    // not held once Part4 has been drawn; 0.0 before.
    static float endScreenValue(bool endNoteHeld, ShowProgress& progress);
    // Whether fader 13 counts as moved: above the single-precision 1e-7.
    static bool startSignal(float fadeFader);
};
