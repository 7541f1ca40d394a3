#pragma once

#include <string>

struct AssetEntry;
class AssetWriter;

// The assets of the test bench's terrain, plant, fur, cubes, spheres and homing planes.

// The pictures, chosen by the entry's variant (BenchEffectPictures.cpp).
enum BenchEffectPicture {
    // "FARBVERL2", 256 x 256: a smooth diagonal colour gradient (the terrain's cube).
    TerrainGradient,
    // "tronic2", 256 x 256: a round reflection picture, cyan rings on a dark ball with a
    // pale cyan glint (red at 64 or below everywhere), black outside the disc (the plant's
    // sphere map).
    ThornSphereMap,
    // "fur_alpha", kFurSide square: fine pale specks on black, a tenth of its pixels (colour
    // and alpha of the fur shells).
    FurSpecks,
    // "himmel", 256 x 256: a dusk sky from deep blue at the top to a dim grey-blue at the
    // bottom, with soft grey clouds (the cubes' texture and the spheres' cube).
    SkyClouds,
    // "portraitA", "portraitB", "portraitC", 320 x 192 (5:3): the letter from the pixel font,
    // 16 pixels to a font pixel, in a pale warm light centred on a dark field of its own colour.
    PortraitA,
    PortraitB,
    PortraitC,
};

// The fur picture's side: fine enough that a speck is a strand's width.
constexpr int kFurSide = 1024;

// The portraits' layout, for the checks.
struct PortraitLayout {
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 192;
    static constexpr int kScale = 16;
    // Field colours of A, B and C, and the letters' (0xAARRGGBB). The homing planes add them,
    // at half their level and again in the glow (some 1.8 times over), onto the bench's sky
    // as they rush at the camera and fill the view: dark fields tint the sky; the letters
    // light it without blue, which the sky has near full already, so that it reads and
    // does not run into white.
    static constexpr unsigned kFields[3] = {0xFF3A0E04u, 0xFF0A3212u, 0xFF0C1434u};
    static constexpr unsigned kLetter = 0xFF786400u;
};

bool writeBenchEffectPicture(const AssetEntry& entry, AssetWriter& out);

// "envitest1", the scene the fur shells grow on (FurScene.cpp): a group node without
// geometry holding a ball (720 triangles, radius 2.2 units) and a box (12 triangles, 2.2
// units wide) side by side about the origin, both with a normal per point and their faces
// turned outwards, in dark paints; a light and a viewpoint.
std::string furSceneText();
bool writeFurScene(const AssetEntry& entry, AssetWriter& out);
