/*
 * Makes a strand's points after its first segment trail it, each segment at a fixed length.
 */
#include "effects/common/StrandArm.h"

void StrandArm::followChain(float stiffness, float segmentLength)
{
    const int n = points.getSize();
    if (n < 3)
        return;
    Vector previous = (points[1] - points[0]).getNormalized();
    for (int j = 2; j < n; ++j) {
        const Vector current = (points[j] - points[j - 1]).getNormalized();
        // With stiffness 0 every segment carries on the first segment's line; with 1 each keeps
        // its own direction.
        previous = (previous + (current - previous) * stiffness).getNormalized();
        points[j] = points[j - 1] + previous * segmentLength;
    }
}
