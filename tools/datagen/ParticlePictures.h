#pragma once

struct AssetEntry;
class AssetWriter;

// The particle textures of the fountain and the bubble stream, 64 x 64, by the entry's variant.
enum ParticlePicture {
    // A soft radial glow on black: white in the middle, falling smoothly to black at the rim.
    GlowyPicture,
    // A dim amber ring on black with a faint inside: the outline of a bubble.
    BubblePicture,
};

bool writeParticlePicture(const AssetEntry& entry, AssetWriter& out);
