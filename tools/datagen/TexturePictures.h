#pragma once

struct AssetEntry;
class AssetWriter;

// Plain pictures of the data set, chosen by the entry's variant.
enum TexturePicture {
    // 256 x 256: dark blue-green gradient with faint rings.
    LoadingBackground,
    // 256 x 256: the bar's colour, warm from left to right.
    LoadingBar,
    // 256 x 256: black, except a horizontal band whose grey falls from left to right, so the
    // alpha test of the loading screen reveals the bar from the left as files load.
    LoadingBarFade,
    // 128 x 128: a two-tone checker of 16-pixel squares.
    SampleChecker,
};

// Rows of the bar band in the fade picture (on 8-pixel block edges, so JPEG keeps the band's
// edges clean), and the grey at its left and right ends.
struct LoadingBarBand {
    static constexpr int kTop = 112;
    static constexpr int kBottom = 144;
    static constexpr int kLeftGrey = 255;
    static constexpr int kRightGrey = 16;
};

bool writeTexturePicture(const AssetEntry& entry, AssetWriter& out);
