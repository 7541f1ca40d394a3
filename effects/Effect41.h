#pragma once

#include "effects/common/AimedCopies.h"

// A fan of copies of a small object (the remix mode uses "fakeLightRay"), one at each vertex
// of the scene "intro_raypoints", all aimed at `target`.
class Effect41 : public AimedCopies {
public:
    explicit Effect41(Renderer* renderer);
    ~Effect41() override;

    // Settings to their defaults, the points of "intro_raypoints", then one copy of the object
    // scene per point.
    void init(const String& objectName);
    // Appends every vertex of every object with triangles of the scene, in world space, in
    // object order; returns the number of points. A missing scene adds none.
    int loadPoints(const String& sceneName);

    // The point itself.
    Vector copyPosition(int j) const override;
};
