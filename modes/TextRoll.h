#pragma once

#include "core/String.h"

class TextDescriptor;

// How a presentation text rolls in from the one before it: each character steps through the
// roll alphabet from the old character towards the new one, fifty steps a roll duration.
namespace TextRoll {

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ()!?.,0123456789 +-";
constexpr double kStepsPerRoll = 50.0;

// Position of c in the alphabet, -1 when it is not there.
int alphabetIndex(char c);

// The text at t (the fraction of the roll done) of `to` rolling in from `from`. Outside
// 0..1 it is `to`. Positions past the shorter text show `to`'s characters; a character that
// is not in the alphabet, on either side, shows `to`'s character without rolling.
String rolled(const String& from, const String& to, double t);

// What the block shows at sceneTime: its current entry, rolling in from the entry before it
// (from nothing for the first) while the roll lasts. A roll duration of 0 or less shows the
// entry at once.
String shownText(const TextDescriptor& block, double sceneTime);

} // namespace TextRoll
