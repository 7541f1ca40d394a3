#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "effects/common/Effect.h"

#include <cstdint>

class Mesh;
class Texture;

// Sixteen 2000 x 2000 planes through one centre, each with a texture of its own made in init:
// a ring of another radius cut into soft cells. The planes tumble alike, each one 0.06 s behind
// the one before, so the rings trail each other; they are added onto the frame without depth
// writes. Drawn in the frame's pass and the layer pass while running. Afterwards SRCBLEND and
// DESTBLEND stay ONE and stage 0 keeps wrapped addressing.
class Effect31 : public Effect {
public:
    explicit Effect31(Renderer* renderer);
    ~Effect31() override;

    // The settings, the sixteen ring textures (the loading screen is advanced before each) and
    // the plane.
    void init();
    void render(EngineObject* requester, int pass) override;

    // Texel (x, y) of ring texture `ring` (256 x 256, centre 128): transparent black outside
    // the ring from cellSize x (ring - 0.5) to cellSize x (ring + 1.5), both included; inside,
    // a grey (alpha alike) that is 0 at each cell's centre and 0.5 at its corners.
    std::uint32_t ringTexel(int ring, int x, int y) const;
    // Copy i's pose at time t: its own time t - 0.06 i (not below 0) turning about y, x, z.
    static Matrix copyPose(float t, int copy);

    SmartPtr<Mesh> plane;
    Array<SmartPtr<Texture>> textures;
    std::int32_t copyCount = 0;
    // Ring spacing and radial cell size in texels; angular cell size in radians.
    float cellSize = 0.0f;
    float cellAngle = 0.0f;
    float planeHalfX = 0.0f;
    float planeHalfZ = 0.0f;

private:
    SmartPtr<Texture> buildRingTexture(int ring) const;
    SmartPtr<Mesh> buildPlane() const;
};
