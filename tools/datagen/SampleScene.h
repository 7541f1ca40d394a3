#pragma once

#include <string>

struct AssetEntry;
class AssetWriter;

// A small scene in the engine's VRML subset: a textured cube spinning on a timer, a smaller
// copy sharing its mesh and material, a bobbing ball, a viewpoint and two lights.
std::string sampleSceneText();

bool writeSampleScene(const AssetEntry& entry, AssetWriter& out);
