#pragma once

#include <string>

struct AssetEntry;
class AssetWriter;

// The stand-in assets of the chrome surface, the fuzzy ball and the flags.
enum SurfaceStrandPicture {
    // 256 x 256: metallic grey falling from top to bottom, with bright slanted streaks.
    ChromePicture,
    // 256 x 256: a round reflection picture (a shiny ball at dusk: a deep blue sky above, a
    // dark plum ground below, an orange horizon and highlight), black outside the disc; green
    // at 70 or below in every pixel.
    FuzzyBallReflection,
    // 256 x 256: four colour stripes across v 0..0.25 (the rows the flags use), neutral
    // grey below.
    FlagStripes,
};

// Rows of the flag picture's stripes and their colours, top first.
struct FlagStripeBands {
    static constexpr int kStripeRows = 16;
    static constexpr int kStripes = 4;
    static constexpr unsigned kColors[kStripes] = {0xFFD02020u, 0xFFE0C020u, 0xFF20A040u, 0xFF2040C0u};
};

bool writeSurfaceStrandPicture(const AssetEntry& entry, AssetWriter& out);

// The flag scene: a pole (a tall box) swaying on a looping timer, carrying the marker
// spheres flag1Point0, flag1Point1, flag2Point0 and flag2Point1 as its children.
std::string flagSceneText();
bool writeFlagScene(const AssetEntry& entry, AssetWriter& out);
