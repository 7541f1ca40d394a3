#pragma once

#include "tools/datagen/VrmlWriter.h"

#include <string>

struct AssetEntry;
class AssetWriter;

// Stand-ins for the clip-plane and mirror effects and the sections that show them:
//   the cube map "sv1_spheres" (six 128 x 128 faces, a gradient of its own each; the entry's
//   variant is the face, 0 to 5 in the order _LF _RT _TP _BM _FR _BA),
//   the scene "kaleidoscope" (smooth coloured solids about the centre, reaching across the
//   three coordinate planes up to 60 units out and overlapping one another, each emitting
//   kKaleidoscopeGlow of its colour and shining in its colour, kKaleidoscopeShine of it at a
//   broad kKaleidoscopeShininess; a point light and, on the opposite side, a dimmer one),
//   the scene "objectAsset2" (one mesh of a few hundred vertices with normals: a lumpy ball of
//   radius 34 about the centre pierced by thirteen spikes that reach 95 units out in 26
//   directions, so that it reaches across the three coordinate planes however it is turned;
//   dark bronze, kObjectPaint, under a point light kObjectLampIntensity times white).
// (The relief's letter "QV-LOGO1U" is one of the logo letters of SectionAssets.h.)
// Scenes are written in the file's space, ten times the engine's with z turned round, faces
// wound counter-clockwise seen from outside.
constexpr float kKaleidoscopeGlow = 0.35f;
// The kaleidoscope multiplies the lit colours by its cube map, an azure picture with little
// red; the shine is added after it, in each solid's own colour, so the orange, yellow and
// pink solids keep their colours in their highlights.
constexpr float kKaleidoscopeShine = 1.0f;
constexpr float kKaleidoscopeShininess = 0.12f;
// The second object's paint and lamp: under a light thirteen times white (the bench's key
// light, or the object's own lamp) the paint's brightest channel comes to about a quarter.
constexpr VrmlVec3 kObjectPaint = {0.02f, 0.0135f, 0.0075f};
constexpr float kObjectLampIntensity = 13.0f;
std::string kaleidoscopeSceneText();
std::string objectAsset2SceneText();

bool writeSphereCubeFace(const AssetEntry& entry, AssetWriter& out);
bool writeKaleidoscopeScene(const AssetEntry& entry, AssetWriter& out);
bool writeObjectAsset2Scene(const AssetEntry& entry, AssetWriter& out);
