#pragma once

#include <string>

struct AssetEntry;
class AssetWriter;

// The assets of the viewer modes and the test bench (ViewerAssets.cpp).

// The pictures, chosen by the entry's variant.
enum ViewerPicture {
    // "skyGradient", 256 x 256: from deep blue at the top to pale at the bottom with a light
    // grid every 32 pixels, so that the turning sky box shows its motion (one picture on all
    // six faces).
    SkyGradient,
    // "QV-INTROSCREENC", 256 x 256: a title picture, the word "DEMO" in white on a dark red
    // to violet ramp with a thin frame.
    IntroTitle,
};

// The picture's sky colours at the top and bottom row (0xAARRGGBB), for the checks.
struct SkyGradientLayout {
    static constexpr int kSide = 256;
    static constexpr int kGridSpacing = 32;
    static constexpr unsigned kTop = 0xFF1E3C8Cu;
    static constexpr unsigned kBottom = 0xFFC8DCF0u;
};

bool writeViewerPicture(const AssetEntry& entry, AssetWriter& out);

// "viewerScene", the scene the viewer opens (file units; the scene builder scales by 0.1):
// an orange box of half-size 3 sliding along x from 0 to 6, back through 0 to -6 and home
// every 8 seconds (TimeSensor, PositionInterpolator, ROUTE), a grey ground plate under its
// path, a small blue marker cube high up far in front of it that makes the scene's bounding radius
// about 2.1 after scaling, the Viewpoint "Camera01" looking at the box from the front, and a
// point light.
std::string viewerSceneText();
bool writeViewerScene(const AssetEntry& entry, AssetWriter& out);

// The scene's layout in file units, for the checks.
struct ViewerSceneLayout {
    static constexpr float kBoxHalf = 3.0f;
    static constexpr float kSlide = 6.0f;
    static constexpr float kCycle = 8.0f;
    static constexpr float kPlateHalfX = 9.0f;
    static constexpr float kPlateHalfZ = 3.0f;
    static constexpr float kPlateY = -3.05f;
    static constexpr float kMarkerHalf = 1.0f;
};

// "gameScene", the scene the game (mode 4) opens (file units; the scene builder scales by 0.1):
// a wide sand-coloured plate with its top 100 engine units below the origin, a red column in
// its middle and four low blocks of other colours around it, the Viewpoint "Camera01" looking
// down on the plate from the front, and a point light high over it. The game's light circles
// in the plane y = 0 at radius 200 around the origin, so it stands about 27 degrees above the
// plate: the column and the blocks throw shadows onto the plate, away from the light.
std::string gameSceneText();
bool writeGameScene(const AssetEntry& entry, AssetWriter& out);

// The game scene's layout in engine units, for the checks.
struct GameSceneLayout {
    static constexpr float kGroundY = -100.0f;
    static constexpr float kPlateHalf = 45.0f;
    static constexpr float kPlateThickness = 2.0f;
    static constexpr float kColumnHalf = 3.0f;
    static constexpr float kColumnHeight = 18.0f;
    // The blocks stand at (+-blockAt, +-blockAt) in x and z.
    static constexpr float kBlockAt = 24.0f;
    static constexpr float kBlockHalf = 4.0f;
    static constexpr float kBlockHeight = 8.0f;
};
