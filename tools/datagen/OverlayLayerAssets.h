#pragma once

#include <string>

struct AssetEntry;
class AssetWriter;

// The pictures of the production's overlay layers, chosen by the entry's variant:
enum OverlayLayerPicture {
    // "FotoLayer1": the photo layer's picture, 256 x 256: a sky gradient with a sun, a hill
    // and a pointed roof in plain colours.
    PhotoPicture,
    // "AlphaMaskLayer1": its alpha, 256 x 256: white inside, falling softly to black over the
    // outer 24 pixels (the left column is clear, which the slide-in shows where it clamps).
    PhotoAlphaPicture,
    // "NormalMapLayer1": the photo's normal map, 512 x 512 (the size the layer makes its
    // texture): the normals of an egg-crate relief as colours (x, y, z) x 0.5 + 0.5, turned
    // towards the viewer (z negative, as the layer's light comes from the camera's side).
    NormalMapPicture,
    // "velumet8black": the lyric outline's colour, black, 64 x 64.
    OutlineColorPicture,
    // "velumet8Alpha": the lyric outline's alpha, 64 x 64: mostly dense (about 0.85) with a
    // soft weave.
    OutlineAlphaPicture,
    // "lyricgrain", "lyricgrainAlpha": the test line's texture, 128 x 128: near white, and as
    // alpha a blocky noise whose levels spread evenly over 8..247, so the alpha test
    // dissolves the line evenly.
    GrainPicture,
    GrainAlphaPicture,
};

// The lyric lines' scenes: variant 0 "lyrictest" (the text "TEST LINE", textured with the
// grain), variant 1 + 8 (s - 1) + (z - 1) "strophe0s_zeile0z" (the text "LINE s z", plain).
// Each is the text in the pixel font as blocks, centred in x at pixel size 0.1 file units,
// with a timer of one second (not looping) that slides it up into place from 0.6 lower. The
// layer sees a tenth of the file's units, and its orthographic view shows +-0.32 x +-0.24 of
// them (the engine's orthographic scale doubles the frustum's): the longest line, 53 font
// pixels, spans +-0.265 and rests a quarter of the height below the middle.
struct LyricSceneLayout {
    static constexpr float kPixel = 0.1f;
    // Where the text rests (its centre), in file units, and how far below it starts.
    static constexpr float kRestY = -1.2f;
    static constexpr float kRise = 0.6f;
    static constexpr float kFileZ = -100.0f;
    static constexpr float kHalfDepth = 0.25f;
    static constexpr float kSlideSeconds = 1.0f;
};
// The text of a scene variant.
std::string lyricText(int variant);
std::string lyricSceneText(int variant);

bool writeOverlayLayerPicture(const AssetEntry& entry, AssetWriter& out);
bool writeLyricScene(const AssetEntry& entry, AssetWriter& out);
