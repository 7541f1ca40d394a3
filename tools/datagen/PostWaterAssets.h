#pragma once

#include <string>

struct AssetEntry;
class AssetWriter;

// Stand-ins for the remix's post effects, its water surface and its aimed copies.
enum PostWaterPicture {
    // 256 x 256: bands of warm metallic colour down the rows (each row one hue, shifting a
    // little across the width), sampled per row by the strip distorter.
    CopperBands,
    // 256 x 256: grey ripple heights, a sum of waves whose periods divide the edge, so the
    // picture tiles without seams.
    WaterRipples,
};

enum PostWaterScene {
    // About 120 vertices on a rising spiral ribbon: the points the light rays stand on.
    RayPoints,
    // A long thin wedge along +z (engine space), additive: one light ray.
    LightRay,
    // A small dart along +z (engine space), about a dozen vertices: one member of a swarm.
    SwarmDart,
};

bool writePostWaterPicture(const AssetEntry& entry, AssetWriter& out);
bool writePostWaterScene(const AssetEntry& entry, AssetWriter& out);

// The scene texts (for the tests).
std::string rayPointsSceneText();
std::string lightRaySceneText();
std::string swarmDartSceneText();
