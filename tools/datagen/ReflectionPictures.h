#pragma once

struct AssetEntry;
class AssetWriter;

// The pictures of the cube-mapped effects (spiral tubes, torus ring, spike star) and of the
// textured cube sets.

// Cube maps loaded as six face files ("_LF", "_RT", "_TP", "_BM", "_FR", "_BA"). An entry's
// variant is set x 6 + face; every face is 128 x 128 with a hue of its own, brightest at the
// top, and the three sets differ in hue and brightness.
enum ReflectionCube {
    SpiralsCube,   // "spirals_cube": full bright hues
    CubomatCube,   // "cubomat": hues turned a little, full bright
    Cubomat2Cube,  // "cubomat2": the star's additive pulse, at half brightness
};
constexpr int kReflectionFaceCount = 6;

// Single pictures, by the entry's variant.
enum ReflectionPicture {
    SpiralsSphereMap, // 256 x 256: a lit ball on black, for a sphere-mapped reflection
    TorusStripes,     // 256 x 256: dark stripes across v in warm colours, tileable both ways
    TorusSpecular,    // 256 x 256: mid-tones: a blue sky, a pale horizon, dark ground, a soft highlight
    UfoDark,          // 128 x 128: near black with an 8-pixel light border
    TronicFine,       // 128 x 128: a light cyan grid of 32-pixel cells on mid blue
    TronicGrid,       // 256 x 256: an azure sky over a dark navy ground under a cyan grid of 32-pixel cells
    TunnelChecker,    // 256 x 256: 4 x 4 colour patches inside a 16-pixel white border, perforated
};

// The perforations of the tunnel checker: a pixel column (or row) lies in a hole when it is
// within two pixels of a multiple of eight (6, 7, 0, 1 of every eight); a hole keeps this
// share of the colour it darkens.
struct TunnelHoles {
    static constexpr double kLevel = 0.02;
    static constexpr bool inHole(int position) { return (position + 2) % 8 < 4; }
};

bool writeReflectionCubeFace(const AssetEntry& entry, AssetWriter& out);
bool writeReflectionPicture(const AssetEntry& entry, AssetWriter& out);
