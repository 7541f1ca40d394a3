#pragma once

#include "core/Object.h"
#include "core/String.h"

class PresentationFile;

// One timed text of a text block: shown from its start time on, rolling in from the text
// before it over the roll duration.
class TextDescriptorEntry : public Object {
public:
    // A text in quotation marks on one line, then the start time, the roll duration and a
    // third value. A text without its quotation marks, or without the closing one on its
    // line, is fatal; slips in the numbers are named (see PresentationFile::numbers). A
    // quotation mark inside the text ("SAY "HI"" 0 2 0) is named and left out: the text runs
    // to the quotation mark that a number, "}" or the line's end follows.
    // about: the block's name and ": ", which the reports start with.
    void read(PresentationFile& file, int& position, const String& about);

    String text;
    float rollDuration = 0.0f;
    float startTime = 0.0f;
    // Kept as written; nothing reads it.
    float thirdValue = 0.0f;
    // Where the text stands in the file, for the reports about it.
    int line = 0;
};
