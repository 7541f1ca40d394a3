/*
 * Holds the section-note table and the two cue rules that are not templates: the end screen's
 * latch and the start test on the fade fader.
 */
#include "production/CubeCues.h"

const int CubeCues::sectionNotes[SECTION_COUNT] = {0, 2, 4, 5, 7, 9, 11, 1, 3, 6, 8, 10};

float CubeCues::endScreenValue(bool endNoteHeld, ShowProgress& progress)
{
    // The latch never clears, so later holds of the end note keep 2.0.
    if (!endNoteHeld && progress.part4Shown)
        progress.endScreenOn = true;
    return progress.endScreenOn ? 2.0f : 0.0f;
}

bool CubeCues::startSignal(float fadeFader)
{
    return double(fadeFader) > double(1e-7f);
}
