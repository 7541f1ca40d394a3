#pragma once

struct AssetEntry;
class AssetWriter;

// Pictures of the plane lattice and the pointer trail, chosen by the entry's variant.
enum TrailLatticePicture {
    // 128 x 128, tileable: thin bright lines and round dots of a 32-pixel lattice on black,
    // the drifting planes' pattern ("pattern_alpha").
    PatternAlpha,
    // 128 x 128, tiling in v: a bright chevron pointing along v between two edge stripes, on a
    // dark ground; the pointer trail's tube and arrow head ("pointers").
    Pointers,
};

bool writeTrailLatticePicture(const AssetEntry& entry, AssetWriter& out);
