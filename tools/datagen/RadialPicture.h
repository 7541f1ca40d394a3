#pragma once

class AssetWriter;

// A level 0..1 at a distance from a picture's middle, in half sides (0 middle, 1 mid-edge).
using RadialProfile = double (*)(double radius);

// Writes a grey JPEG picture of side x side pixels drawn by profiles[variant]; false for a
// variant outside the table.
bool writeRadialPicture(const RadialProfile* profiles, int count, int variant, int side, AssetWriter& out);
