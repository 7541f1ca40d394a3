#pragma once

#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"

#include <cstdint>

class CubeTexture;
class Mesh;

// The hole that the sphere punches into one face of the box: the face (axis 0, 1, 2 for x, y,
// z; side -1 or +1), the distance from the sphere centre to the face in sphere radii, and the
// radius of the circle in which the sphere meets the face's plane.
struct Effect32Hole {
    int axis = 0;
    int side = -1;
    float d = 1.0f;
    float radius = 0.0f;
    // Only a sphere that reaches past the face (strictly) opens a hole.
    bool isOpen() const { return d < 1.0f; }
};

// A cube-mapped sphere wandering on a Lissajous path inside a tumbling cube-mapped box. The
// sphere is clipped to the box (moved out by one unit), a half-size additive copy glows at its
// centre, and where the sphere reaches a face a flat cylinder written into the depth buffer
// only keeps the box face from covering it: a round hole through which the sphere shows.
// Drawn in the frame's pass and the layer pass; the cube map is "sv1_spheres".
//
// Left pending after a draw: depth writes on, blending off with SRCBLEND ZERO and DESTBLEND
// ONE, ZFUNC LESSEQUAL, CULLMODE unlocked, clip planes 0-3 off (the others as found), defer
// mode 1, the cube map on stage 0, world matrix 0 = rotation.
class Effect32 : public Effect {
public:
    explicit Effect32(Renderer* renderer);
    ~Effect32() override;

    // The cube map, the settings and the three meshes (sphere, box, hole punch).
    void init();
    // While running: the clock, the sphere's placement and the box's rotation.
    void update(double dt) override;
    // Passes 1 and 16, while running.
    void render(EngineObject* requester, int pass) override;

    // --- Motion and geometry, plain functions of their inputs ---
    // The sphere centre in box space at time t (amplitude 50 on each axis).
    static Vector spherePosition(float t);
    // The box's rotation at time t: about x, then y, then z.
    static Matrix boxRotation(float t);
    float boxHalf(int axis) const { return axis == 0 ? boxHalfX : axis == 1 ? boxHalfY : boxHalfZ; }
    // The hole of face (axis, side) for a sphere centred at T (box space).
    Effect32Hole hole(const Vector& T, int axis, int side) const;
    // The punch for a hole: the cylinder scaled to the hole's radius, laid on the face normal,
    // moved to the face point nearest T, then turned with the box.
    Matrix discWorld(const Effect32Hole& hole, const Vector& T) const;
    // World plane keeping the box's side of face (axis, side) moved out by one unit.
    Quaternion sidePlane(int axis, int side) const;
    // The sphere's clip plane on an axis: the face on the sphere's side (T.a <= 0: the - face).
    Quaternion sphereClipPlane(int axis, const Vector& T) const;

    SmartPtr<Mesh> sphereMesh;
    SmartPtr<Mesh> boxMesh;
    SmartPtr<Mesh> discMesh;
    SmartPtr<CubeTexture> cubeMap;
    std::int32_t sphereSlices = 0;
    std::int32_t sphereStacks = 0;
    float sphereRadius = 0.0f;
    float boxHalfX = 0.0f;
    float boxHalfY = 0.0f;
    float boxHalfZ = 0.0f;
    std::int32_t discSegments = 0;
    float discHalfHeight = 0.0f;
    // Translation to the sphere's position; identity until the first running update.
    Matrix placement;
    // The box's rotation; identity until the first running update.
    Matrix rotation;

private:
    SmartPtr<Mesh> buildSphere() const;
    SmartPtr<Mesh> buildBox() const;
    SmartPtr<Mesh> buildDisc() const;
    // Depth-only discs of one axis group: planes 0-3 trim them to the face (plus a margin).
    void punchHoles(int axis, const Vector& T);
};
