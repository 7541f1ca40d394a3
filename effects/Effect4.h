#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"

class Mesh;
class Texture;

// An arrow head flying along a winding path and dragging a flat, four-cornered textured tube
// from the path's start to itself, widening towards the start. The path is made point by
// point from sines of a per-instance phase and kept, so instances of other phases fly other
// paths and a new flight after the 30-second wrap reuses the points made before. The head
// advances 3 units of path a second.
//
// Drawn while running: passes 1, 2, 8 and 16 lit (the tube's display remade there when the
// tube changed); pass 4 with the tube unlit (lighting locked off around its draw) and as it
// stands; the head after the tube in all of them. "pointers" textures both.
class Effect4 : public Effect {
public:
    explicit Effect4(Renderer* renderer);
    ~Effect4() override;

    // p is the phase (Part12 and the test bench use 0, 0.25, 0.5, 0.75).
    void init(float p);
    // While running: time and distance advance; at 30 s both start again; the tube is rebuilt.
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    // The path point at distance d (made as far as needed, and kept), between the two points
    // around d, its height scaled by 1 + 0.3 sin(phase).
    Vector pathPoint(float d);
    // The tube from the path's start to distance: rings of four corners one segment apart, the
    // last at distance; headTransform is the last ring's frame.
    void buildTrail();
    // The arrow head, once: two outlines of five points joined by four sides.
    void buildHead();

    SmartPtr<Mesh> tube;
    SmartPtr<Mesh> head;
    SmartPtr<Texture> texture;
    Matrix tubeTransform;
    Matrix headTransform;
    float distance = 0.0f;
    float segmentLength = 0.0f;
    float ringRadius = 0.0f;
    float ringAngle = 0.0f;
    float ringsPerTextureRepeat = 0.0f;
    float headHalfWidth = 0.0f;
    float tipLength = 0.0f;
    bool tubeDirty = false;
    Array<Vector> path;
    int pathCount = 0;
    Vector direction;
    float stepLength = 0.0f;
    float rates[6] = {};
    float amplitudes[3] = {};
    float phase = 0.0f;
    float climb = 0.0f;

private:
    // A mesh with one lit, two-sided material, one texture set and one white colour.
    static SmartPtr<Mesh> newMesh();
    // The step direction after point k of a path asked for at distance d.
    Vector stepDirection(int k, float d) const;
    void drawTube(int pass);
};
