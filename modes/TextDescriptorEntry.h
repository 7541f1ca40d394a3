#pragma once

#include "core/Object.h"
#include "core/String.h"

class Parser;

// One timed text of a text block: shown from its start time on, rolling in from the text
// before it over the roll duration.
class TextDescriptorEntry : public Object {
public:
    // A quoted text, then the start time, the roll duration and a third value. A text
    // without quotes is "-empty-", and the words that follow are read as the numbers.
    void read(Parser& parser, int& position);

    String text;
    float rollDuration = 0.0f;
    float startTime = 0.0f;
    // Kept as written; nothing reads it.
    float thirdValue = 0.0f;
};
