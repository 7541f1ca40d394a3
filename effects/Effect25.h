#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "effects/Effect25OneArm.h"
#include "effects/common/FixedStepPacer.h"
#include "render/SphereTexture.h"
#include "scene/mesh/Mesh.h"

// A fuzzy ball: 140 strands of 20 points (7 rings of 20) grow in all directions from one
// wandering, spinning centre, each strand trailing behind its first segment; drawn as
// camera-facing ribbons lit by the sphere map "fuzzyobj_envi". The simulation steps at a
// fixed 1/60 s, the leftover part of a step dropped.
class Effect25 : public Effect {
public:
    explicit Effect25(Renderer* renderer);
    ~Effect25() override;

    // The strands (all points at the origin), the sphere map, and the ribbon mesh (5320
    // triangles, 5600 vertices, dynamic display).
    void init();
    // World matrix 0 of the draws.
    void setTransform(const Matrix& m) { transform = m; }

    void update(double dt) override;
    // Passes 1, 4 (a glow source) and 16, while running.
    void render(EngineObject* requester, int pass) override;

    // The centre of the ball and its spin at time t.
    static Vector centreAt(float t);
    static Matrix spinAt(float t);
    // One simulation step at the effect's time: every strand's first segment from the centre
    // along its own direction turned by the spin, then the chain.
    void stepStrands();
    // Each strand point becomes two vertices, point -/+ sideVector turned by the view's
    // rotation, so the ribbons face the camera; then the normals.
    void rebuildVertices();

    double getLastStepTime() const { return pacer.getLastStepTime(); }

    SmartPtr<Mesh> mesh;
    SmartPtr<SphereTexture> sphereMap;
    Array<Effect25OneArm> arms;
    float segmentLength = 9.0f;
    int pointsPerArm = 20;
    int armsPerRing = 20;
    int rings = 7;
    float stiffness = 0.7f;
    Vector sideVector{1.3f, 1.3f, 0.0f};
    bool dirty = false;
    Matrix transform;

private:
    void buildRibbons();

    // Kept per ball: two balls do not share one step clock.
    FixedStepPacer pacer{FixedStepPacer::kSixtieth};
};
