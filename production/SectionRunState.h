#pragma once

#include "production/PictureSlide.h"

// Values of the production's sections that live for the whole run, outside any section
// object (there is one of each section): set once at program start, never reset.
struct SectionRunState {
    // Part11's wall of boxes is still to be appended (the first render that reaches the wall
    // appends it; every later one moves the boxes).
    bool buildWall = true;
    // Part9's framed picture.
    PictureSlide slide;
};

extern SectionRunState sectionRunState;
