#pragma once

struct AssetEntry;
class AssetWriter;

// Pictures of the metaball surface and the spike tunnel, chosen by the entry's variant.
enum MetaballTunnelPicture {
    // 256 x 256, tileable: soft grey bumps on a mid-grey ground. The metaballs' sphere map and
    // the height map their dot-3 normals are made from.
    MetaballsBump,
    // 256 x 256: a shiny ball (a cyan sky above, a brown ground below, a pale cyan highlight
    // at the upper left; red at 48 or below) on black, the spikes' sphere map and the test
    // bench's flag.
    SpikesSphere,
};

bool writeMetaballTunnelPicture(const AssetEntry& entry, AssetWriter& out);
