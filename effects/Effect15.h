#pragma once

#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "effects/Effect15Ripples.h"
#include "effects/common/FixedStepPacer.h"
#include "render/CubeTexture.h"
#include "scene/mesh/Mesh.h"

// A rippling chrome surface: a square of 1000 x 1000 units in the x-z plane whose heights
// follow a two-buffer ripple simulation at a fixed 1/60 s step, with random drops falling on
// it, drawn with a cube map of the picture "chrome1". Placed only by setMatrix (an owner may
// draw the one surface several times per frame under different matrices).
//
// The mesh samples every fourth cell of cells 0..200, so the last three cells of each row
// and column never show. The surface draws opaque: it never switches blending on itself.
class Effect15 : public Effect {
public:
    explicit Effect15(Renderer* renderer);
    ~Effect15() override;

    // Builds the grid, the mesh (dynamic display) and the cube map; position is where the
    // drops are measured from.
    void init(const Vector& position);
    void setMatrix(const Matrix& m) { transform = m; }

    // Catches the simulation up with the clock in whole 1/60 s steps (dropping the leftover
    // part of a step), each with a 0.03 chance of a drop first. Nothing while stopped.
    void update(double dt) override;
    // Passes 1, 16 and every pass with the water bit (2), while running.
    void render(EngineObject* requester, int pass) override;

    // One simulation step; the mesh is refilled at the next render.
    void stepRipples();
    // A drop of the radius (units) at a point of the surface, measured from position.
    void addDrop(const Vector& point, float radius);
    // Heights of the current buffer into the vertex positions (y = 40 x height), then normals.
    void updateMesh();

    // The effect time at which the simulation last caught up.
    double getLastStepTime() const { return pacer.getLastStepTime(); }

    SmartPtr<Mesh> mesh;
    SmartPtr<CubeTexture> environment;
    float halfSizeX = 500.0f;
    float halfSizeZ = 500.0f;
    int columns = 50;
    int rows = 50;
    int cellsPerQuadX = 4;
    int cellsPerQuadZ = 4;
    Vector position{0.0f, 0.0f, 0.0f};
    Effect15Ripples ripples;
    bool meshDirty = false;
    Matrix transform;

private:
    void buildMesh();

    // Kept per surface: two surfaces do not share one step clock.
    FixedStepPacer pacer{FixedStepPacer::kSixtieth};
};
