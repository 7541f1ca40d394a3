/*
 * Holds the data set as one static array of AssetEntry rows and answers lookups against it by
 * index, by exact key, and as a printable label. Each row pairs a file's category, name and
 * extension with the generator that writes it and an int variant telling that generator which of
 * its products to make. Generators shared by many rows, such as writeLyricScene or
 * writeReflectionCubeFace, tell the rows apart only by that variant, so a variant must be one the
 * generator has a case for; writeBenchEffectPicture, for one, returns false at once for any other.
 * A caller sets the writer's target with begin before calling a row's generate. The functions
 * below keep no state of their own and only read the array.
 */
#include "tools/datagen/AssetManifest.h"

#include "tools/datagen/ClipMirrorAssets.h"
#include "tools/datagen/FieldParticlePictures.h"
#include "tools/datagen/FontSheet.h"
#include "tools/datagen/ParticlePictures.h"
#include "tools/datagen/OverlayPictures.h"
#include "tools/datagen/MetaballTunnelPictures.h"
#include "tools/datagen/TexturePictures.h"
#include "tools/datagen/PerformanceScript.h"
#include "tools/datagen/ReRenderAssets.h"
#include "tools/datagen/PresentFont.h"
#include "tools/datagen/ProductionPictures.h"
#include "tools/datagen/ReflectionPictures.h"
#include "tools/datagen/PostWaterAssets.h"
#include "tools/datagen/SampleScene.h"
#include "tools/datagen/SectionAssets.h"
#include "tools/datagen/SectionPictures.h"
#include "tools/datagen/SongSynth.h"
#include "tools/datagen/BenchEffectAssets.h"
#include "tools/datagen/SurfaceStrandAssets.h"
#include "tools/datagen/TrailLatticePictures.h"
#include "tools/datagen/RemixAssets.h"
#include "tools/datagen/ViewerAssets.h"
#include "tools/datagen/OverlayLayerAssets.h"
#include "tools/datagen/PresentationAssets.h"

namespace {

// Row order is the index order of entry() and the order find scans in. Rows whose generator makes
// a single product pass 0. The logo-letter rows pass the letter itself, so the variant of the 'U'
// row is that character's code. The cube-face rows pack cube and face into one number, cube times
// kReflectionFaceCount plus a face offset 0..5 in the order LF, RT, TP, BM, FR, BA; two cubes stay
// apart as long as kReflectionFaceCount exceeds 5. One name may appear in several rows with a
// different category or extension, as "FONT1" does as a jpg texture and as an rlc map.
const AssetEntry table[] = {
    // The loading screen: background, bar colour, and the ramp the alpha test reveals.
    {"textures", "LoadingScreen_nomipmap", "jpg", writeTexturePicture, LoadingBackground, "loading screen background"},
    {"textures", "LoadingScreen_bar_nomipmap", "jpg", writeTexturePicture, LoadingBar, "loading bar colour"},
    {"textures", "LoadingScreen_bar_fade_nomipmap", "jpg", writeTexturePicture, LoadingBarFade, "loading bar alpha ramp"},

    // Bitmap fonts: colour picture, alpha picture, character map.
    {"textures", "FONT1", "jpg", writeFontPicture, Font1, "font set 0, regular, 32 x 32 cells"},
    {"textures", "FONT1Alpha", "jpg", writeFontAlphaPicture, Font1, "alpha of FONT1"},
    {"misc", "FONT1", "rlc", writeFontMap, Font1, "character map of FONT1"},
    {"textures", "FONT2", "jpg", writeFontPicture, Font2, "font set 0, bold, 32 x 32 cells"},
    {"textures", "FONT2Alpha", "jpg", writeFontAlphaPicture, Font2, "alpha of FONT2"},
    {"misc", "FONT2", "rlc", writeFontMap, Font2, "character map of FONT2"},
    {"textures", "FONTB32x32", "jpg", writeFontPicture, FontB, "font set 1, 5 x 5 cells"},
    {"textures", "FONTB32x32Alpha", "jpg", writeFontAlphaPicture, FontB, "alpha of FONTB32x32"},
    {"misc", "FONTB32x32", "rlc", writeFontMap, FontB, "character map of FONTB32x32"},
    {"textures", "FONTA32x32", "jpg", writeFontPicture, FontA, "font set 2, 5 x 5 cells"},
    {"textures", "FONTA32x32Alpha", "jpg", writeFontAlphaPicture, FontA, "alpha of FONTA32x32"},
    {"misc", "FONTA32x32", "rlc", writeFontMap, FontA, "character map of FONTA32x32"},

    // Particle textures of the fountain and the bubble stream ("Bubble" also serves "bubble").
    {"textures", "Glowy", "jpg", writeParticlePicture, GlowyPicture, "white-hot point in a faint halo on black, 64 x 64"},
    {"textures", "Bubble", "jpg", writeParticlePicture, BubblePicture, "bright ring on black, 64 x 64"},

    // Particle textures of the particle fields and the camera dust, the cyclotron (colour and
    // alpha) and the waving sheet.
    {"textures", "particle_dust", "jpg", writeFieldParticlePicture, DustPicture, "soft white dot on black, 64 x 64"},
    {"textures", "solid_white", "jpg", writeFieldParticlePicture, SolidWhitePicture, "uniform white, 64 x 64"},
    {"textures", "particleAbove", "jpg", writeFieldParticlePicture, DiscPicture, "grey disc, white centre to black rim, 64 x 64"},
    {"textures", "particle_alpha", "jpg", writeFieldParticlePicture, SpritePicture, "glow sprite on black, 64 x 64"},

    // A small animated scene showing what the scene writer produces, and its texture.
    {"textures", "samplechecker", "jpg", writeTexturePicture, SampleChecker, "checker texture of the sample scene"},
    {"vrml", "samplecube", "wrl", writeSampleScene, 0, "sample scene: cubes, a ball, lights, a timer"},

    // The 3D font of the presentation: a glyph node per character, pixel blocks.
    {"vrml", "presentFont", "wrl", writePresentFont, 0, "3D font: the pixel font's glyphs as blocks"},

    // Cube-mapped meshes: the spiral tubes' cube and sphere map, the torus ring's stripes and
    // highlight picture, the spike star's two cubes; and the pictures of the cube sets.
    {"textures", "spirals_cube_LF", "jpg", writeReflectionCubeFace, SpiralsCube * kReflectionFaceCount + 0, "spirals_cube cube face LF"},
    {"textures", "spirals_cube_RT", "jpg", writeReflectionCubeFace, SpiralsCube * kReflectionFaceCount + 1, "spirals_cube cube face RT"},
    {"textures", "spirals_cube_TP", "jpg", writeReflectionCubeFace, SpiralsCube * kReflectionFaceCount + 2, "spirals_cube cube face TP"},
    {"textures", "spirals_cube_BM", "jpg", writeReflectionCubeFace, SpiralsCube * kReflectionFaceCount + 3, "spirals_cube cube face BM"},
    {"textures", "spirals_cube_FR", "jpg", writeReflectionCubeFace, SpiralsCube * kReflectionFaceCount + 4, "spirals_cube cube face FR"},
    {"textures", "spirals_cube_BA", "jpg", writeReflectionCubeFace, SpiralsCube * kReflectionFaceCount + 5, "spirals_cube cube face BA"},
    {"textures", "cubomat_LF", "jpg", writeReflectionCubeFace, CubomatCube * kReflectionFaceCount + 0, "cubomat cube face LF"},
    {"textures", "cubomat_RT", "jpg", writeReflectionCubeFace, CubomatCube * kReflectionFaceCount + 1, "cubomat cube face RT"},
    {"textures", "cubomat_TP", "jpg", writeReflectionCubeFace, CubomatCube * kReflectionFaceCount + 2, "cubomat cube face TP"},
    {"textures", "cubomat_BM", "jpg", writeReflectionCubeFace, CubomatCube * kReflectionFaceCount + 3, "cubomat cube face BM"},
    {"textures", "cubomat_FR", "jpg", writeReflectionCubeFace, CubomatCube * kReflectionFaceCount + 4, "cubomat cube face FR"},
    {"textures", "cubomat_BA", "jpg", writeReflectionCubeFace, CubomatCube * kReflectionFaceCount + 5, "cubomat cube face BA"},
    {"textures", "cubomat2_LF", "jpg", writeReflectionCubeFace, Cubomat2Cube * kReflectionFaceCount + 0, "cubomat2 cube face LF"},
    {"textures", "cubomat2_RT", "jpg", writeReflectionCubeFace, Cubomat2Cube * kReflectionFaceCount + 1, "cubomat2 cube face RT"},
    {"textures", "cubomat2_TP", "jpg", writeReflectionCubeFace, Cubomat2Cube * kReflectionFaceCount + 2, "cubomat2 cube face TP"},
    {"textures", "cubomat2_BM", "jpg", writeReflectionCubeFace, Cubomat2Cube * kReflectionFaceCount + 3, "cubomat2 cube face BM"},
    {"textures", "cubomat2_FR", "jpg", writeReflectionCubeFace, Cubomat2Cube * kReflectionFaceCount + 4, "cubomat2 cube face FR"},
    {"textures", "cubomat2_BA", "jpg", writeReflectionCubeFace, Cubomat2Cube * kReflectionFaceCount + 5, "cubomat2 cube face BA"},
    {"textures", "spirals_envi", "jpg", writeReflectionPicture, SpiralsSphereMap, "sphere map of the spiral tubes"},
    {"textures", "torus", "jpg", writeReflectionPicture, TorusStripes, "stripes of the torus ring"},
    {"textures", "torus_spec", "jpg", writeReflectionPicture, TorusSpecular, "highlight picture of the torus ring's cube"},
    {"textures", "ufonew", "jpg", writeReflectionPicture, UfoDark, "dark cube picture with a light border"},
    {"textures", "tronic3", "jpg", writeReflectionPicture, TronicFine, "light cyan grid on mid blue"},
    {"textures", "tronic", "jpg", writeReflectionPicture, TronicGrid, "azure sky over a navy ground, cyan grid"},
    {"textures", "tunnel", "jpg", writeReflectionPicture, TunnelChecker, "colour checker with a white border"},

    // The screen overlays and the tunnels: flowing textures, the fade-in mask, tube and tile.
    {"textures", "farbverl1", "jpg", writeOverlayPicture, FlowGradient, "overlay texture: colour gradient, tileable"},
    {"textures", "bump2", "jpg", writeOverlayPicture, BumpNoise, "overlay texture: grey-blue noise, tileable"},
    {"textures", "einblend1", "jpg", writeOverlayPicture, FadeMask, "fade-in mask: soft grey with white patches"},
    {"textures", "tunnel_alpha", "jpg", writeOverlayPicture, TunnelRings, "tunnel tube: dim rings and stripes on black, tileable"},
    {"textures", "dimensionfog_alpha", "jpg", writeOverlayPicture, FogNoise, "funnel tile: dim wisps on black, tileable"},

    // The metaball surface's sphere map and bump heights, and the spike tunnel's sphere map.
    {"textures", "metaballs_bump", "jpg", writeMetaballTunnelPicture, MetaballsBump, "grey bumps: metaball sphere map and height map"},
    {"textures", "spikes", "jpg", writeMetaballTunnelPicture, SpikesSphere, "shiny ball on black: spike tunnel sphere map"},

    // The sphere box's cube map, the kaleidoscope's scene, the object the sections and the
    // test bench share, and the bench relief's alpha.
    {"textures", "sv1_spheres_LF", "jpg", writeSphereCubeFace, 0, "cube map sv1_spheres, left face"},
    {"textures", "sv1_spheres_RT", "jpg", writeSphereCubeFace, 1, "cube map sv1_spheres, right face"},
    {"textures", "sv1_spheres_TP", "jpg", writeSphereCubeFace, 2, "cube map sv1_spheres, top face"},
    {"textures", "sv1_spheres_BM", "jpg", writeSphereCubeFace, 3, "cube map sv1_spheres, bottom face"},
    {"textures", "sv1_spheres_FR", "jpg", writeSphereCubeFace, 4, "cube map sv1_spheres, front face"},
    {"textures", "sv1_spheres_BA", "jpg", writeSphereCubeFace, 5, "cube map sv1_spheres, back face"},
    {"vrml", "kaleidoscope", "wrl", writeKaleidoscopeScene, 0, "kaleidoscope scene: coloured solids, a point light"},
    {"vrml", "objectAsset2", "wrl", writeObjectAsset2Scene, 0, "object scene: a lumpy ball pierced by spikes, a point light"},
    {"textures", "QV-LOGO1U", "jpg", writeLogoLetter, 'U', "letter U, grey on black, 32 x 32"},

    // The remix's strip distorter, water surface and aimed copies.
    {"textures", "copper", "jpg", writePostWaterPicture, CopperBands, "colour bands the strip distorter samples per row"},
    {"textures", "water_bump", "jpg", writePostWaterPicture, WaterRipples, "tileable ripple heights of the water surface"},
    {"vrml", "intro_raypoints", "wrl", writePostWaterScene, RayPoints, "spiral of points the light rays stand on"},
    {"vrml", "fakeLightRay", "wrl", writePostWaterScene, LightRay, "one light ray: a long thin additive wedge"},
    {"vrml", "schwarmObject", "wrl", writePostWaterScene, SwarmDart, "one member of the swarm: a small dart"},

    // The chrome surface's picture, the fuzzy ball's reflection, the flags' scene and stripes.
    {"textures", "chrome1", "jpg", writeSurfaceStrandPicture, ChromePicture, "chrome surface: metallic grey with bright streaks"},
    {"textures", "fuzzyobj_envi", "jpg", writeSurfaceStrandPicture, FuzzyBallReflection, "fuzzy ball: round reflection picture"},
    {"textures", "bflag", "jpg", writeSurfaceStrandPicture, FlagStripes, "flags: colour stripes across v 0..0.25"},
    {"vrml", "flag", "wrl", writeFlagScene, 0, "flag scene: swaying pole with four marker spheres"},

    // The effects that draw the scene again: the mirror's gloss, the shadow map's light marker,
    // the water plane's base texture and bump heights.
    {"textures", "mirror_gloss_white1", "jpg", writeReRenderPicture, MirrorGloss, "near-white mirror gloss with soft streaks"},
    {"vrml", "light_marker", "wrl", writeLightMarkerScene, 0, "light marker: a small lamp turned by a timer"},
    {"textures", "WATER", "jpg", writeReRenderPicture, WaterBase, "blue-green water, tileable"},
    {"textures", "BUMP", "jpg", writeReRenderPicture, BumpHeights, "grey heights of crossing swells, tileable"},

    // The music and the recorded performance that plays the production to it.
    {"music", "music", "ogg", writeMusic, 0, "music: 120 beats a minute, drums, bass and chords"},
    {"demo", "performance", "dmo", writePerformance, 0, "recorded performance walking the production"},

    // The test bench's terrain, plant, fur, cubes, spheres and homing planes ("himmel" also
    // serves "HIMMEL").
    {"textures", "FARBVERL2", "jpg", writeBenchEffectPicture, TerrainGradient, "terrain cube picture: smooth colour gradient"},
    {"textures", "tronic2", "jpg", writeBenchEffectPicture, ThornSphereMap, "sphere map of the plant: cyan rings on a ball"},
    {"textures", "fur_alpha", "jpg", writeBenchEffectPicture, FurSpecks, "fur colour and alpha: bright specks on black"},
    {"textures", "himmel", "jpg", writeBenchEffectPicture, SkyClouds, "sky gradient with clouds"},
    {"textures", "portraitA", "jpg", writeBenchEffectPicture, PortraitA, "homing plane picture: letter A, 5:3"},
    {"textures", "portraitB", "jpg", writeBenchEffectPicture, PortraitB, "homing plane picture: letter B, 5:3"},
    {"textures", "portraitC", "jpg", writeBenchEffectPicture, PortraitC, "homing plane picture: letter C, 5:3"},
    {"vrml", "envitest1", "wrl", writeFurScene, 0, "fur scene: a ball and a box with normals in a group node"},

    // The drifting plane lattice's pattern and the pointer trail's picture.
    {"textures", "pattern_alpha", "jpg", writeTrailLatticePicture, PatternAlpha, "plane lattice: bright lines and dots on black, tileable"},
    {"textures", "pointers", "jpg", writeTrailLatticePicture, Pointers, "pointer trail: chevron between edge stripes, tiles in v"},

    // The production's own layers: the logo, the end screen and the tile of the full-screen fade.
    {"textures", "quillnestvelumet256px", "jpg", writeProductionPicture, LogoPicture, "logo: QUILLNEST in the pixel font on black"},
    {"textures", "EndScreen", "jpg", writeProductionPicture, EndScreenPicture, "end screen: magenta with END"},
    {"textures", "FADEGLOW", "jpg", writeProductionPicture, FadeGlowPicture, "fade tile: soft light with a dark rim, 64 x 64"},

    // The remix mode: its script, its two scenes and the pictures of its image layers.
    {"misc", "remix", "txt", writeRemixScript, 0, "remix sample script: loader words, every command, the end at 10 s"},
    {"vrml", "fxStage", "wrl", writeRemixScene, RemixStage, "remix stage: spinning red box, emitter ball, camera"},
    {"vrml", "fxProp", "wrl", writeRemixScene, RemixProp, "remix prop: pyramid, point light, spot light"},
    {"textures", "solidRed", "jpg", writeRemixPicture, RemixSolidRed, "pure red, 64 x 64"},
    {"textures", "solidGreen", "jpg", writeRemixPicture, RemixSolidGreen, "pure green, 64 x 64"},
    {"textures", "title_de", "jpg", writeRemixPicture, RemixTitle, "title word in white on deep blue, 256 x 128"},
    {"textures", "checker", "jpg", writeRemixPicture, RemixChecker, "grey checker of 32-pixel squares, 256 x 256"},

    // The production's first sections: the logo letters' alpha and colour pictures (the U's
    // alpha stands with the bench's assets above) and the arch scene.
    {"textures", "QV-LOGO1Q", "jpg", writeLogoLetter, 'Q', "logo letter Q, grey on black, 32 x 32"},
    {"textures", "QV-LOGO1I", "jpg", writeLogoLetter, 'I', "logo letter I, grey on black, 32 x 32"},
    {"textures", "QV-LOGO1L", "jpg", writeLogoLetter, 'L', "logo letter L, grey on black, 32 x 32"},
    {"textures", "QV-LOGO1N", "jpg", writeLogoLetter, 'N', "logo letter N, grey on black, 32 x 32"},
    {"textures", "QV-LOGO1E", "jpg", writeLogoLetter, 'E', "logo letter E, grey on black, 32 x 32"},
    {"textures", "QV-LOGO1S", "jpg", writeLogoLetter, 'S', "logo letter S, grey on black, 32 x 32"},
    {"textures", "QV-LOGO1T", "jpg", writeLogoLetter, 'T', "logo letter T, grey on black, 32 x 32"},
    {"textures", "QV-LOGO1QC", "jpg", writeLogoLetterColor, 0, "colour of logo letter Q: a dark diagonal ramp on the letter"},
    {"textures", "QV-LOGO1UC", "jpg", writeLogoLetterColor, 1, "colour of logo letter U: a dark diagonal ramp on the letter"},
    {"textures", "QV-LOGO1IC", "jpg", writeLogoLetterColor, 2, "colour of logo letter I: a dark diagonal ramp on the letter"},
    {"textures", "QV-LOGO1LC", "jpg", writeLogoLetterColor, 3, "colour of logo letter L: a dark diagonal ramp on the letter"},
    {"textures", "QV-LOGO1NC", "jpg", writeLogoLetterColor, 5, "colour of logo letter N: a dark diagonal ramp on the letter"},
    {"textures", "QV-LOGO1EC", "jpg", writeLogoLetterColor, 6, "colour of logo letter E: a dark diagonal ramp on the letter"},
    {"textures", "QV-LOGO1SC", "jpg", writeLogoLetterColor, 7, "colour of logo letter S: a dark diagonal ramp on the letter"},
    {"textures", "QV-LOGO1TC", "jpg", writeLogoLetterColor, 8, "colour of logo letter T: a dark diagonal ramp on the letter"},
    {"vrml", "hakenbogen", "wrl", writeArchScene, 0, "arch of nine boxes swung by a timer, a camera"},

    // The viewers' sky, the scene the viewer opens, the test bench's title picture and the
    // game's scene.
    {"textures", "skyGradient", "jpg", writeViewerPicture, SkyGradient, "sky box picture: blue ramp with a light grid"},
    {"vrml", "viewerScene", "wrl", writeViewerScene, 0, "viewer scene: a sliding box, a plate, a marker, Camera01, a light"},
    {"textures", "QV-INTROSCREENC", "jpg", writeViewerPicture, IntroTitle, "title picture: DEMO in white on a red-violet ramp"},
    {"vrml", "gameScene", "wrl", writeGameScene, 0, "game scene: a plate far below the light, a column and four blocks, Camera01"},

    // The production's overlay layers: the photo with its alpha and normal map, the lyric
    // outline's picture, the test line's grain, and the lyric lines' scenes.
    {"textures", "FotoLayer1", "jpg", writeOverlayLayerPicture, PhotoPicture, "photo layer: sky, sun, hill and roof, 256 x 256"},
    {"textures", "AlphaMaskLayer1", "jpg", writeOverlayLayerPicture, PhotoAlphaPicture, "photo layer alpha: white with a soft clear rim"},
    {"textures", "NormalMapLayer1", "jpg", writeOverlayLayerPicture, NormalMapPicture, "photo layer normals: egg-crate relief facing the viewer, 512 x 512"},
    {"textures", "velumet8black", "jpg", writeOverlayLayerPicture, OutlineColorPicture, "lyric outline colour: black"},
    {"textures", "velumet8Alpha", "jpg", writeOverlayLayerPicture, OutlineAlphaPicture, "lyric outline alpha: dense with a soft weave"},
    {"textures", "lyricgrain", "jpg", writeOverlayLayerPicture, GrainPicture, "test line texture: near white"},
    {"textures", "lyricgrainAlpha", "jpg", writeOverlayLayerPicture, GrainAlphaPicture, "test line alpha: blocky noise over 8..247"},
    {"vrml", "lyrictest", "wrl", writeLyricScene, 0, "test lyric line: TEST LINE sliding up, grain textured"},
    {"vrml", "strophe01_zeile01", "wrl", writeLyricScene, 1, "lyric line: LINE 1 1 sliding up"},
    {"vrml", "strophe01_zeile02", "wrl", writeLyricScene, 2, "lyric line: LINE 1 2 sliding up"},
    {"vrml", "strophe01_zeile03", "wrl", writeLyricScene, 3, "lyric line: LINE 1 3 sliding up"},
    {"vrml", "strophe01_zeile04", "wrl", writeLyricScene, 4, "lyric line: LINE 1 4 sliding up"},
    {"vrml", "strophe01_zeile05", "wrl", writeLyricScene, 5, "lyric line: LINE 1 5 sliding up"},
    {"vrml", "strophe01_zeile06", "wrl", writeLyricScene, 6, "lyric line: LINE 1 6 sliding up"},
    {"vrml", "strophe01_zeile07", "wrl", writeLyricScene, 7, "lyric line: LINE 1 7 sliding up"},
    {"vrml", "strophe01_zeile08", "wrl", writeLyricScene, 8, "lyric line: LINE 1 8 sliding up"},
    {"vrml", "strophe02_zeile01", "wrl", writeLyricScene, 9, "lyric line: LINE 2 1 sliding up"},
    {"vrml", "strophe02_zeile02", "wrl", writeLyricScene, 10, "lyric line: LINE 2 2 sliding up"},
    {"vrml", "strophe02_zeile03", "wrl", writeLyricScene, 11, "lyric line: LINE 2 3 sliding up"},
    {"vrml", "strophe02_zeile04", "wrl", writeLyricScene, 12, "lyric line: LINE 2 4 sliding up"},
    {"vrml", "strophe02_zeile05", "wrl", writeLyricScene, 13, "lyric line: LINE 2 5 sliding up"},
    {"vrml", "strophe02_zeile06", "wrl", writeLyricScene, 14, "lyric line: LINE 2 6 sliding up"},
    {"vrml", "strophe02_zeile07", "wrl", writeLyricScene, 15, "lyric line: LINE 2 7 sliding up"},
    {"vrml", "strophe02_zeile08", "wrl", writeLyricScene, 16, "lyric line: LINE 2 8 sliding up"},
    {"vrml", "strophe03_zeile01", "wrl", writeLyricScene, 17, "lyric line: LINE 3 1 sliding up"},
    {"vrml", "strophe03_zeile02", "wrl", writeLyricScene, 18, "lyric line: LINE 3 2 sliding up"},
    {"vrml", "strophe03_zeile03", "wrl", writeLyricScene, 19, "lyric line: LINE 3 3 sliding up"},
    {"vrml", "strophe03_zeile04", "wrl", writeLyricScene, 20, "lyric line: LINE 3 4 sliding up"},
    {"vrml", "strophe03_zeile05", "wrl", writeLyricScene, 21, "lyric line: LINE 3 5 sliding up"},
    {"vrml", "strophe03_zeile06", "wrl", writeLyricScene, 22, "lyric line: LINE 3 6 sliding up"},
    {"vrml", "strophe03_zeile07", "wrl", writeLyricScene, 23, "lyric line: LINE 3 7 sliding up"},
    {"vrml", "strophe03_zeile08", "wrl", writeLyricScene, 24, "lyric line: LINE 3 8 sliding up"},

    // The presentation mode: its texts, its timing script and its scene; the game's particle.
    {"misc", "texte", "txt", writePresentationText, PresentationTextObjects, "presentation texts: two blocks on Sign01 and Sign02"},
    {"misc", "script", "txt", writePresentationText, PresentationTimingScript, "presentation timing script: one event of each kind"},
    {"vrml", "presentScene", "wrl", writePresentationScene, 0, "presentation scene: signs, a bar through the top, billboard, transparent plate, box"},
    {"textures", "BumpGlow", "jpg", writeBumpGlowPicture, 0, "soft round spot on black, 64 x 64"},

    // The production's sections: the frame of Part9's sliding picture.
    {"textures", "tunnel2", "jpg", writeSectionPicture, PictureFramePicture, "picture frame: light gold stripes with a white rim"},
};

} // namespace

// Returns the number of rows. It is derived from the array's byte size divided by one row's size,
// so adding or removing a row changes it with no other edit. Every row between the table's braces
// counts and comments add nothing. Valid indices for entry() therefore run from 0 to count() - 1,
// and a loop from 0 while below count() visits each row exactly once, in table order.
int AssetManifest::count()
{
    // sizeof gives a std::size_t computed at compile time. The cast to int keeps the value
    // unchanged, because the table holds well under two hundred rows, far inside int's range.
    return static_cast<int>(sizeof table / sizeof table[0]);
}

// Returns a reference into the static table, so it stays valid for the whole run and the row can
// be read but not changed through it. i must lie in 0..count()-1; no check is made here, so
// callers take their bounds from count().
const AssetEntry& AssetManifest::entry(int i)
{
    // Index 0 is the loading screen background row. Index count() - 1 is the "tunnel2" picture
    // frame row, the last one in the table.
    return table[i];
}

// Looks a file up by the same three parts the engine names it by, and returns the first row equal
// in all three. Matching is exact and case-sensitive. So "FONT1" with "misc" and "rlc" gives the
// character map row, the same name with "textures" and "jpg" gives the colour picture, and
// "HIMMEL" finds no row even though the bench rows' comment says "himmel" serves it. The pointer
// returned points into the static table and stays valid for the whole run.
const AssetEntry* AssetManifest::find(const std::string& category, const std::string& name, const std::string& extension)
{
    // A linear scan over every row in table order, so each call costs up to count() row tests. A
    // row earlier in the table wins should two rows ever share all three parts.
    for (const AssetEntry& e : table) {
        // Comparing a std::string with a const char* compares contents, not pointers, so the
        // caller's strings need not come from the table. Category is tested first and && stops at
        // the first mismatch, so a row of another category costs a single comparison.
        if (category == e.category && name == e.name && extension == e.extension)
            return &e;
    }
    // Reached when no row matches: an unknown name, or a known name under the wrong category or
    // extension, such as "Glowy" asked for with "png" instead of "jpg".
    return nullptr;
}

// Builds the text used for listings and messages: the category, a space, then the name and the
// extension joined by a dot.
std::string AssetManifest::label(const AssetEntry& entry)
{
    // The first operand is made a std::string so that each + appends to a string instead of adding
    // const char* pointers. For the row {"misc", "remix", "txt", ...} this gives "misc remix.txt",
    // and for the first cube face it gives "textures spirals_cube_LF.jpg".
    return std::string(entry.category) + " " + entry.name + "." + entry.extension;
}
