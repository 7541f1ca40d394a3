#pragma once

struct AssetEntry;
class AssetWriter;

// The particle textures of the fountain and the bubble stream, 64 x 64, by the entry's variant.
enum ParticlePicture {
    // A glow on black: a white-hot point in a faint halo, black from 0.75 of the half side out,
    // so that a spark is a point of light in its square (a white spark, drawn subtracting, a
    // small shadow) rather than a disc.
    GlowyPicture,
    // A dim amber ring on black with a faint inside: the outline of a bubble.
    BubblePicture,
};

bool writeParticlePicture(const AssetEntry& entry, AssetWriter& out);
