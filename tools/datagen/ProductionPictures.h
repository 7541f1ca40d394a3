#pragma once

#include <cstdint>

struct AssetEntry;
class AssetWriter;

// The pictures the production's own layers load, chosen by the entry's variant:
enum ProductionPicture {
    // "quillnestvelumet256px": the group's logo, QUILLNEST in the data set's pixel font, warm
    // letters on black (the logo is added to the frame), 256 x 256.
    LogoPicture,
    // "EndScreen": magenta with END in large dark letters, 256 x 256: drawn opaque over the
    // whole frame at the end, easy to find in the output.
    EndScreenPicture,
    // "FADEGLOW": one tile of the full-screen fade, 64 x 64: soft light in the middle (above
    // the 128 that the fade's doubling leaves as it is) falling to a dark square rim.
    FadeGlowPicture,
};

// Where the words stand in their pictures (pixels), and the colours, for the checks.
struct ProductionPictureLayout {
    static constexpr int kSide = 256;
    static constexpr int kLogoDot = 4;
    static constexpr int kEndDot = 12;
    static constexpr std::uint32_t kEndScreenColor = 0xFFFF00FFu;
    static constexpr int kFadeGlowSide = 64;
};

// Where a word of the pixel font stands, centred in a square picture at dot pixels a dot,
// one dot between letters: letter i's glyph pixel (x, y) is the dot x square at
// (left + (i x (PixelFont::width + 1) + x) x dot, top + y x dot).
struct WordLayout {
    int left, top, dot;
};
WordLayout wordLayout(const char* word, int side, int dot);

bool writeProductionPicture(const AssetEntry& entry, AssetWriter& out);
