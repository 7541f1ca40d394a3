#pragma once

struct AssetEntry;
class AssetWriter;

// Pictures of the metaball surface and the spike tunnel, chosen by the entry's variant.
enum MetaballTunnelPicture {
    // 256 x 256, tileable: soft grey bumps on a mid-grey ground. The metaballs' sphere map and
    // the height map their dot-3 normals are made from.
    MetaballsBump,
    // 256 x 256: a shiny ball (a bright sky above, a dark ground below, a highlight at the
    // upper left) on black, the spikes' sphere map.
    SpikesSphere,
};

bool writeMetaballTunnelPicture(const AssetEntry& entry, AssetWriter& out);
