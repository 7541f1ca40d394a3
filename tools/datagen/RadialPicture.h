#pragma once

#include <cstdint>

class AssetWriter;

// A level 0..1 at a distance from a picture's middle, in half sides (0 middle, 1 mid-edge).
using RadialProfile = double (*)(double radius);

// Writes a JPEG picture of side x side pixels drawn by profiles[variant], from black up to
// `tint` (white: a grey picture); false for a variant outside the table.
bool writeRadialPicture(const RadialProfile* profiles, int count, int variant, int side, AssetWriter& out,
                        std::uint32_t tint = 0xFFFFFFFFu);
