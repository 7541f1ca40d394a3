#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "effects/common/Effect.h"
#include "effects/Effect21TunnelDesc.h"
#include "effects/common/GridMesh.h"

class Mesh;
class Texture;

// A flight through an endless flat corridor: one square tile repeated 15 x 15 times as a
// floor and, turned upside down, as a ceiling. Three moving attractors pull the tile into
// deep funnels, darken it near them and swirl its texture around them; the tiles scroll
// towards the viewer and are added to the picture. Effect time runs at a third of the frame's.
class Effect21 : public Effect {
public:
    enum { ATTRACTORS = 3, TILES_OUT = 7 };

    explicit Effect21(Renderer* renderer);
    ~Effect21() override;

    // A 10 x 10 tile of 800 x 800 with its dynamic display, "dimensionfog_alpha", three
    // attractors and the first rebuild; time 0.
    void init();

    // While running: marks the tile for a rebuild and advances time by dt / 3.
    void update(double dt) override;
    // Passes 1, 4 and 16, while running: 225 tile positions, each drawn as floor and ceiling.
    void render(EngineObject* requester, int pass) override;

    // What the attractors make of one point (X, Z) of the tile.
    struct Shape {
        float pull;   // mean pull of the attractors
        float swirl;  // mean turn: phase + sin of the direction to each attractor
        float height; // -10 pull^2
        float shade;  // 0.25 max(0, 1 - pull / 15)
        float u, v;   // pull / 5 + 0.01, swirl
    };
    static Shape shape(const Effect21TunnelDesc* attractors, int count, float x, float z);
    // Attractor k of n at effect time t.
    Effect21TunnelDesc attractor(int k, int n, float t) const;
    // The attractors placed for the current time, then every vertex shaped; normals anew.
    void rebuild();
    // How far the tiles have scrolled: time x 600 modulo the tile's depth (800).
    float offsetZ() const;
    // World matrix of the floor (flip false) or ceiling tile at grid place (a, b), -7..7.
    Matrix tileWorld(int a, int b, bool flip) const;

    SmartPtr<Mesh> mesh;
    SmartPtr<Texture> texture;
    // The tile's cells and half extent; its halfHeight is the tile's half depth (along z once
    // shaped).
    GridDesc grid;
    bool dirty = false;
    Array<Effect21TunnelDesc> attractors;
};
