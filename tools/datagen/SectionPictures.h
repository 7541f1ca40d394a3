#pragma once

#include <cstdint>

struct AssetEntry;
class AssetWriter;

// Pictures the production's sections load themselves, chosen by the entry's variant:
enum SectionPicture {
    // "tunnel2": the frame of Part9's sliding picture, 128 x 128: light gold with pale
    // diagonal stripes and a white rim, bright everywhere so the frame's thin edge shows.
    PictureFramePicture,
};

struct SectionPictureLayout {
    static constexpr int kFrameSide = 128;
    static constexpr int kFrameRim = 6;
    static constexpr std::uint32_t kFrameRimColor = 0xFFFFFFFFu;
    // No channel of the frame picture lies below this level.
    static constexpr int kFrameDarkest = 80;
};

bool writeSectionPicture(const AssetEntry& entry, AssetWriter& out);
