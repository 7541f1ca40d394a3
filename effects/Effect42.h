#pragma once

#include "effects/common/AimedCopies.h"

// A swarm of copies of a small object (the remix mode uses "schwarmObject"): 300 points circle
// the y axis, each at its own height, radius and angular speed, every copy aimed at `target`.
// Here the points are the per-point parameters (height, radius, angular speed in radians per
// second).
class Effect42 : public AimedCopies {
public:
    enum { SWARM_SIZE = 300 };

    explicit Effect42(Renderer* renderer);
    ~Effect42() override;

    // Settings to their defaults, the swarm, then one copy of the object scene per point.
    void init(const String& objectName);
    // 300 more points; then every point gets three new random numbers r1, r2, r3 (in that
    // order): height (r1 - 0.5) x 1000, radius r2 x 100 + 500, speed r3 x 10 degrees a second.
    // Returns the number of points.
    int makeSwarm();

    // (r sin phi, h, r cos phi) with phi = (time + 1234.1234) x speed.
    Vector copyPosition(int j) const override;
    static Vector swarmPosition(const Vector& parameters, double time);
};
