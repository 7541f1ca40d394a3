#pragma once

struct AssetEntry;
class AssetWriter;

// Pictures of the plane lattice and the pointer trail, chosen by the entry's variant.
enum TrailLatticePicture {
    // 128 x 128, tileable: thin lines and round dots of a 32-pixel lattice in a violet-blue
    // light on black, the drifting planes' pattern ("pattern_alpha").
    PatternAlpha,
    // 128 x 128, tiling in v: a bright chevron pointing along v between two edge stripes, on a
    // dark ground; the pointer trail's tube and arrow head ("pointers").
    Pointers,
};

bool writeTrailLatticePicture(const AssetEntry& entry, AssetWriter& out);
