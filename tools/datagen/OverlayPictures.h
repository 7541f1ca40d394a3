#pragma once

struct AssetEntry;
class AssetWriter;

// The pictures of the screen overlays and the tunnels, chosen by the entry's variant; all
// 256 x 256, all but the mask repeat seamlessly.
enum OverlayPicture {
    // "farbverl1": a dim colour gradient running round in both directions (levels up to 0.4).
    FlowGradient,
    // "bump2": grey-blue noise.
    BumpNoise,
    // "einblend1": the fade-in mask: soft grey from 0 to below white, with patches of pure
    // white (block-aligned, so they stay 255 through the JPEG and the scaling to 51 x 51).
    FadeMask,
    // "tunnel_alpha": dim rings and stripes on black (ten tubes add it up).
    TunnelRings,
    // "dimensionfog_alpha": dim wisps on black with brighter streaks.
    FogNoise,
};

// The white patches of the mask: squares of this side (pixels) at these corners.
struct FadeMaskPatches {
    static constexpr int kSide = 40;
    static constexpr int kCount = 4;
    static constexpr int kCorners[kCount][2] = {{24, 32}, {168, 40}, {96, 120}, {184, 192}};
};

bool writeOverlayPicture(const AssetEntry& entry, AssetWriter& out);
