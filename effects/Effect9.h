#pragma once

// Effect9: ten moving metaballs drawn as one smooth surface. The class spreads over two files:
//   Effect9.cpp         construction, init, motion (update) and the two draws (render)
//   Effect9Surface.cpp  the surface build: field sampling and surface-tracking marching cubes

#include "core/Array.h"
#include "core/Color.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "effects/Effect9MetaBall.h"

#include <cstdint>

class Dot3Texture;
class Mesh;
class SphereTexture;

// Every frame in which the balls moved, their field is sampled on a 31^3 lattice and turned
// into triangles by marching cubes. The sweep starts at each ball and follows the surface from
// cube to cube across the faces it crosses, so only crossed cubes are visited, each lattice
// value is sampled once and each edge vertex made once per build (three edge caches, keyed by
// a running vertex stamp, are shared by the cubes around an edge). The surface is drawn with a
// sphere-mapped environment and then with a dot-3 bump map whose light circles it, the second
// draw multiplied onto the first.
//
// Lattice units run 0..800 on each axis, field units 0..4; the mesh is centred on the origin.
// Lattice point (i, j, k) is entry ((ny + 1) k + j)(nx + 1) + i of the lattice arrays; cube
// (x, y, z) is entry (ny z + y) nx + x of cubeState.
class Effect9 : public Effect {
public:
    enum CubeState { CUBE_UNTOUCHED = 0, CUBE_DONE = 1, CUBE_STACKED = 2 };
    enum { BALL_COUNT = 10 };

    explicit Effect9(Renderer* renderer);
    ~Effect9() override;

    // Balls at random places (three draws per ball, x, y, z), the lattice arrays, the mesh and
    // its material, the textures from the picture "metaballs_bump", and the first build.
    void init();
    // Any count other than ten is a fatal error; the balls are still made.
    void addMetaBalls(int count);

    // Draws while running and a build made vertices, in passes 1, 2, 4, 8 and 16; rebuilds the
    // surface first when the balls moved since the last build.
    void render(EngineObject* requester, int pass) override;
    // While running: the clock, the balls, the light; the surface is marked for a rebuild.
    void update(double dt) override;
    void setRunning(bool value) override;

    // --- Motion (plain functions of time) ---
    // Centre of ball i at time a, in lattice units, for a lattice of that extent.
    static Vector ballPosition(int i, float a, const float extent[3]);
    // The circling light at time t.
    static Vector lightPosition(float t);
    // The bump map's light direction: from the light to the object's origin, both taken
    // through the inverse of the camera matrix; reversed in the glow pass.
    static Vector lightDirection(const Matrix& camera, const Vector& light, const Matrix& transform, int pass);

    // --- Surface build ---
    void moveMetaBalls();
    void buildSurface();
    // Polygonises one cube and returns its case (bit c: corner c above the threshold).
    int polygoniseCube(int x, int y, int z);
    void pushNeighbours(int cubeCase, int x, int y, int z);
    void pushCube(int x, int y, int z);
    float getFieldValue(int i, int j, int k);
    void sampleField(int i, int j, int k);
    // Unit outward normal of the field at a point in lattice units.
    Vector fieldNormal(const Vector& latticePosition) const;

    int latticeIndex(int i, int j, int k) const
    {
        return ((cellCount[1] + 1) * k + j) * (cellCount[0] + 1) + i;
    }
    int cubeIndex(int x, int y, int z) const { return (cellCount[1] * z + y) * cellCount[0] + x; }
    // Lattice edges: the most vertices one build can make.
    int latticeEdgeCount() const;
    Vector toField(const Vector& latticePosition) const;

    SmartPtr<Mesh> mesh;
    Array<Color> ballColors;
    bool surfaceDirty = false;
    SmartPtr<Dot3Texture> bumpMap;
    SmartPtr<SphereTexture> environmentMap;
    Matrix transform;
    Vector light;
    float latticeExtent[3] = {0.0f, 0.0f, 0.0f};
    int cellCount[3] = {0, 0, 0};
    float fieldExtent[3] = {0.0f, 0.0f, 0.0f};
    float threshold = 0.0f;
    // Edge-cache entries at or above it were made by the current build.
    std::int32_t vertexStamp = 0;
    Array<SmartPtr<Effect9MetaBall>> balls;
    Array<int> cubeState;
    Array<float> fieldValue;
    Array<Color> fieldColor;
    Array<int> sampled;
    Array<int> cubeStack;
    Array<int> edgeCacheX;
    Array<int> edgeCacheY;
    Array<int> edgeCacheZ;
    int vertexCount = 0;
    int stackCount = 0;
    int ballCount = 0;

private:
    Array<int>& edgeCache(int axis) { return axis == 0 ? edgeCacheX : axis == 1 ? edgeCacheY : edgeCacheZ; }
    // The vertex of edge e of the cube at o (cell size s), from the corner values.
    int makeVertex(int edge, int latticeBase, const float* values, const Vector& origin, const Vector& cell);
    // Start cube of a ball along one axis, inside the lattice.
    int startCell(float position, int axis) const;
    // Before a build that could carry the stamp past the int range: every cache entry stale.
    void renewStampIfNeeded();
};
