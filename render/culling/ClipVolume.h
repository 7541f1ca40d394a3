#pragma once

#include "core/Matrix.h"

// Whether geometry can reach the picture at all: the clip volume of a row-vector transform to
// clip space (D3D's: -w <= x <= w, -w <= y <= w, 0 <= z <= w), widened by a margin.
class ClipVolume {
public:
    // True unless the box from low to high lies wholly beyond one side of the volume widened by
    // `margin` (a share of w on every side). The sides are planes in clip space, before the
    // divide, so the test holds for points behind the eye as it does for those in front: a box
    // whose eight corners are all beyond one of them has nothing inside the volume, and the
    // rasteriser would clip every triangle in it away.
    static bool boxReaches(const Matrix& toClip, const float low[3], const float high[3], float margin);
};
