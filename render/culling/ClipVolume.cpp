/*
 * Tests a box against the widened clip volume. Each of the eight corners goes through the
 * row-vector matrix, and one bit per side stays set only while every corner so far lies beyond
 * that side. The box is rejected only when a bit survives all eight corners.
 */
#include "render/culling/ClipVolume.h"

bool ClipVolume::boxReaches(const Matrix& toClip, const float low[3], const float high[3], float margin)
{
    // Bit s of `beyond` stays set while every corner so far lies beyond side s.
    enum { LEFT = 1, RIGHT = 2, BOTTOM = 4, TOP = 8, NEAR_SIDE = 16, FAR_SIDE = 32, ALL = 63 };
    unsigned beyond = ALL;
    const double wide = 1.0 + double(margin);
    for (int corner = 0; corner < 8 && beyond; ++corner) {
        const double p[3] = {(corner & 1) ? high[0] : low[0], (corner & 2) ? high[1] : low[1],
                             (corner & 4) ? high[2] : low[2]};
        double c[4];
        for (int j = 0; j < 4; ++j)
            c[j] = p[0] * toClip.m[0][j] + p[1] * toClip.m[1][j] + p[2] * toClip.m[2][j] + toClip.m[3][j];
        const double w = c[3];
        unsigned sides = 0;
        if (c[0] < -wide * w)
            sides |= LEFT;
        if (c[0] > wide * w)
            sides |= RIGHT;
        if (c[1] < -wide * w)
            sides |= BOTTOM;
        if (c[1] > wide * w)
            sides |= TOP;
        // The near side lies at z = 0, so its widening is margin * w alone: with margin 0.05 and w
        // 10, any z below -0.5 is beyond it.
        if (c[2] < -double(margin) * w)
            sides |= NEAR_SIDE;
        if (c[2] > wide * w)
            sides |= FAR_SIDE;
        beyond &= sides;
    }
    return beyond == 0;
}
