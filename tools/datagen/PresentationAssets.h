#pragma once

#include <string>

struct AssetEntry;
class AssetWriter;

// The presentation mode's stand-in assets: its text-object file "texte.txt", its timing
// script "script.txt", the scene "presentScene" and the particle picture "BumpGlow".
//
// "presentScene" (file units, a tenth of an engine unit after the reader's scale): the
// viewpoint "Camera01" at z = 20 looking down -z at the scene around the origin; "Sign01"
// and "Sign02", small plates scaled by presentSignScale that the texts of the blocks of the
// same names stand on (left, upper and lower half); "rotes_bar", a red bar up to the top
// edge of the view, through the top letterbox bar; "billboard01", a green square in the y-z
// plane (turned to the viewer when drawn); "alpha01", a half transparent blue plate; and
// "Box01", a grey box that turns about y every 8 seconds.
struct PresentSceneLayout {
    static constexpr float kCameraZ = 20.0f;
    static constexpr float kSignScale = 0.4f;
    static constexpr float kSign01X = -9.0f, kSign01Y = 3.5f;
    static constexpr float kSign02X = -9.0f, kSign02Y = -4.0f;
    // The red bar's corners (x, y), at z = 0.
    static constexpr float kBarLeft = 2.0f, kBarRight = 10.0f, kBarBottom = 7.0f, kBarTop = 17.0f;
};

bool writePresentationText(const AssetEntry& entry, AssetWriter& out);
bool writePresentationScene(const AssetEntry& entry, AssetWriter& out);
bool writeBumpGlowPicture(const AssetEntry& entry, AssetWriter& out);

enum PresentationText {
    PresentationTextObjects,
    PresentationTimingScript,
};

// The texts (for the tests).
std::string presentationTextObjects();
std::string presentationTimingScript();
std::string presentSceneText();
