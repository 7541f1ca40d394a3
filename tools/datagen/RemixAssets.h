#pragma once

#include <string>

struct AssetEntry;
class AssetWriter;

// The remix mode's stand-in assets: its script "remix.txt", the two scenes it loads and the
// pictures of its image layers.

enum RemixStandInPicture {
    // 64 x 64 of one colour each: pure red (also the stage box's texture) and pure green.
    RemixSolidRed,
    RemixSolidGreen,
    // 256 x 128: an invented title word in white pixel-font letters on deep blue; the script
    // shows it where it names "title_en".
    RemixTitle,
    // 256 x 256: light and dark grey squares of 32 pixels, light first.
    RemixChecker,
};

enum RemixStandInScene {
    // "fxStage": the spinning textured box "Box01", the bobbing ball "Emitter01" (an emitter
    // for the particle commands), the viewpoint "Camera01" and a directional light.
    RemixStage,
    // "fxProp": the pyramid "Prop01", the point light "Omni01" and the spot light "Spot01".
    RemixProp,
};

// The stand-in picture's layout, for the checks.
struct RemixTitleLayout {
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 128;
    static constexpr int kScale = 8;
    static constexpr unsigned kField = 0xFF1E2C78u;
    static constexpr const char* kWord = "TITEL";
};

bool writeRemixPicture(const AssetEntry& entry, AssetWriter& out);
bool writeRemixScene(const AssetEntry& entry, AssetWriter& out);
bool writeRemixScript(const AssetEntry& entry, AssetWriter& out);

// The texts (for the tests).
std::string remixStageSceneText();
std::string remixPropSceneText();
std::string remixScriptText();
