#pragma once

struct AssetEntry;
class AssetWriter;

// The particle pictures of the particle fields, the cyclotron, the camera dust and the waving
// sheet, 64 x 64 grey, by the entry's variant.
enum FieldParticlePicture {
    // "particle_dust": a soft white dot on black.
    DustPicture,
    // "solid_white": white all over (the colour under the cyclotron's disc alpha).
    SolidWhitePicture,
    // "particleAbove": a disc falling from white in the middle to black at the rim (the
    // cyclotron's alpha, cut by its alpha test).
    DiscPicture,
    // "particle_alpha": a glow sprite on black: a bright core in a wide faint halo.
    SpritePicture,
};

bool writeFieldParticlePicture(const AssetEntry& entry, AssetWriter& out);
