#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"
#include "effects/common/Effect.h"
#include "effects/FVector.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"

// A hanging cloth: a 20 x 20 grid of unit masses joined by structural, bending and diagonal
// springs (constant 500, damping 4), pulled along -z, held at the two corners of its first
// row, drawn as one mesh with the texture "tunnel" in the frame pass.
//
// The explicit springs diverge for steps much over 1/60 s and gain energy above about 0.015 s
// (at 60 Hz the cloth ran hot and crumpled within minutes), so a frame is taken as equal
// sub-steps of at most 1/100 s.
class Effect40 : public Effect {
public:
    explicit Effect40(Renderer* renderer);
    ~Effect40() override;

    // The grid at rest in the x-y plane, the mesh with its dynamic display, the texture.
    void init();
    // While running: sub-steps of the frame's step, then time += dt.
    void update(double dt) override;
    // While running, in pass 1 exactly.
    void render(EngineObject* requester, int pass) override;

    // Adds the force of a spring of that rest length between a and b to both.
    static void spring(FVector& a, FVector& b, float restLength);
    // The longest sub-step taken.
    static constexpr double kMaxSubStep = 1.0 / 100.0;
    // How many equal sub-steps a frame step of dt takes: ceil(|dt| / kMaxSubStep - 1e-4), at
    // least one.
    static int subStepCount(double dt);
    // One step: gravity, the springs, integration (the mesh takes the new positions), then the
    // held nodes go back to their places.
    void step(float dt);
    // Node index of row r, column c.
    int nodeIndex(int row, int column) const { return columns * row + column; }

    SmartPtr<Mesh> mesh;
    SmartPtr<Texture> texture;
    int columns = 20;
    int rows = 20;
    float cellSize = 25.0f;
    Array<FVector> nodes;
};
