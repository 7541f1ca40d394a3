#pragma once

#include <string>

struct AssetEntry;
class AssetWriter;

// The pictures and the scene of the effects that draw the scene again: the planar mirror, the
// shadow map's light marker and the bump-mapped water plane.

// Pictures, by the entry's variant.
enum ReRenderPicture {
    MirrorGloss, // 256 x 256: near white with soft diagonal streaks
    WaterBase,   // 256 x 256: blue-green with gentle swells, tileable
    BumpHeights, // 256 x 256: grey heights of crossing swells, tileable both ways
};

bool writeReRenderPicture(const AssetEntry& entry, AssetWriter& out);

// "light_marker": a small lit lamp (an eight-sided body over a thin ring of a post) turned
// about its vertical axis by a looping four-second timer.
std::string lightMarkerSceneText();
bool writeLightMarkerScene(const AssetEntry& entry, AssetWriter& out);
