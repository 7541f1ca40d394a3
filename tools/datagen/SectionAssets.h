#pragma once

struct AssetEntry;
class AssetWriter;

// The pictures and the scene the production's first sections load by name.

// The logo letters "QV-LOGO1" + letter: the letter (the entry's variant, a character code)
// of the pixel font, grey (kLogoLetterGrey) on black, 32 x 32, four pixels a dot, centred.
// The relief of boxes takes its heights from it: a box reaches grey / 1.5 units up and as far
// down, so a low grey keeps the boxes low and lays fewer of their faces over one another
// where a letter is seen edge-on.
constexpr int kLogoLetterGrey = 80;
bool writeLogoLetter(const AssetEntry& entry, AssetWriter& out);
// The letters' colour pictures ("QV-LOGO1" + letter + "C"), 32 x 32: on the letter's dots a
// dark diagonal colour ramp whose two ends turn with the letter's place in the word (the
// variant, 0 to 8), black around them.
bool writeLogoLetterColor(const AssetEntry& entry, AssetWriter& out);
// Where a letter's colour ramp starts and ends (0xAARRGGBB), for the checks.
struct LetterRamp {
    unsigned from, to;
};
LetterRamp logoLetterRamp(int place);

// "hakenbogen": an arch of nine boxes on a half circle of radius 30 (file units) in the x-y
// plane, swung about the vertical axis by a looping TimeSensor and an OrientationInterpolator,
// lit by a directional light, seen from the Viewpoint "Camera01" at (0, 12, 70).
bool writeArchScene(const AssetEntry& entry, AssetWriter& out);
