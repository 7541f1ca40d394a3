#pragma once

#include "core/SmartPtr.h"
#include "effects/common/LineTrails.h"

class OneMesh;

// The line trails of one scene object: one trail per vertex of its mesh, the head at that
// vertex placed by the object's world matrix and the effect's transform, so the points are in
// world space and the lines are drawn under the identity. The colour fades from the head,
// f = 1 - k / 16. Stiffness 0.95, links 25 long; drawn in passes 1 and 16.
class Effect35Object : public LineTrails {
public:
    Effect35Object(Renderer* renderer, const SmartPtr<OneMesh>& oneMesh, int linkCount);
    ~Effect35Object() override;

    static float colorFactor(int k, int n);

    SmartPtr<OneMesh> oneMesh;

protected:
    // Mesh vertex i under the object's world matrix x world matrix 0 (the effect's transform).
    void computeHeads() override;
    bool drawsIn(int pass) const override;
    bool worldSpacePoints() const override { return true; }
};
