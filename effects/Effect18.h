#pragma once

#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "scene/mesh/Mesh.h"

// Flickering branch bolts: ten jagged, forking branches grown from one point as thin
// three-sided tubes of dim cyan, added onto the picture. The whole shape is grown anew with
// fresh random numbers at every render, so no two draws show the same shape.
class Effect18 : public Effect {
public:
    explicit Effect18(Renderer* renderer);
    ~Effect18() override;

    // The settings and an empty mesh (one untextured two-sided material, one colour, no
    // normals).
    void init();
    void setMatrix(const Matrix& m) { transform = m; }

    // Passes 1 and 16, while running: a new shape and a new display every time.
    void render(EngineObject* requester, int pass) override;

    // Ten branches from the origin in random directions (z drawn first). Without forks
    // that is 180 vertices and 300 triangles; each fork adds 18 and 30.
    void buildMesh();
    // A branch of `segments` segments from start: each segment turns away from the branch's
    // own direction by random angles, its ring radius falls from scale x radius; a main
    // branch (scale >= 0.9) may fork into up to three branches of half scale.
    void grow(Vector start, Vector direction, float radius, float scale);
    // The first tube segment: a ring at a and one at b (2 x sides vertices and triangles).
    void firstSegment(const Vector& a, const Vector& b, float radius);
    // A further segment: the previous ring turned to this segment and a new ring at b.
    void nextSegment(const Vector& a, const Vector& b, float radius);
    // The rotation that lays a ring across a segment from a to b (its z axis along the
    // segment, up (0, 1, 0)), without translation.
    static Matrix ringMatrix(const Vector& a, const Vector& b);
    // Ring vertex j of `sides` under the ring matrix, as an offset from the ring's centre.
    Vector ringOffset(const Matrix& ring, float radius, int j) const;

    SmartPtr<Mesh> mesh;
    int sides = 3;
    float stepLengthMax = 10.0f;
    int segments = 5;
    float rootRadius = 2.0f;
    float bendX = 0.4f, bendY = 0.4f, bendZ = 0.4f;
    float forkX = 0.25f, forkY = 0.25f, forkZ = 0.25f;
    Matrix transform;

private:
    // The direction turned about X, Y and Z by angles drawn in that order, each up to the
    // given limit either way.
    static Vector turned(const Vector& direction, float limitX, float limitY, float limitZ);
    // Triangle t of the segment just added: local corners, colour 0, material 0, marks added.
    void setTriangle(int t, int a, int b, int c);
};
