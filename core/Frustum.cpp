/*
 * Fills a Frustum's bounds from explicit arguments or from a field of view, and writes and reads
 * them as a fixed record that import restores exactly as serialize wrote it.
 */
#include "core/Frustum.h"

#include "core/wFile.h"

#include <cmath>

Frustum::Frustum(float left, float bottom, float right, float top, float nearZ, float farZ, bool orthographic)
{
    set(left, bottom, right, top, nearZ, farZ, orthographic);
}

void Frustum::set(float l, float b, float r, float t, float nearZ, float farZ, bool ortho)
{
    left = l;
    right = r;
    bottom = b;
    top = t;
    near = nearZ;
    far = farZ;
    orthographic = ortho;
    rightHanded = false;
}

void Frustum::setFov(float fov)
{
    // Scales by the current near distance, so setNearFar must come first: a fov of pi/2 at near 1
    // gives tan(pi/4) = 1, so the extent runs from -1 to 1.
    float t = std::tan(fov / 2.0f);
    right = top = near * t;
    left = bottom = -near * t;
}

void Frustum::serialize(wFile* file)
{
    const float values[6] = {left, right, bottom, top, near, far};
    // Each float goes out as its 4 raw bytes in memory order.
    for (const float& v : values)
        file->write(&v, 4);
    unsigned char flags[2] = {static_cast<unsigned char>(orthographic ? 1 : 0),
                              static_cast<unsigned char>(useAspect ? 1 : 0)};
    file->write(flags, 2);
}

void Frustum::import(wFile* file)
{
    float* values[6] = {&left, &right, &bottom, &top, &near, &far};
    for (float* v : values)
        file->read(v, 4);
    unsigned char flags[2] = {0, 0};
    file->read(flags, 2);
    orthographic = flags[0] != 0;
    useAspect = flags[1] != 0;
}
