#include "effects/Effect15Ripples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Four cells at a time in the compiler's portable vector type (the build's default
// optimisation does not vectorise the loop by itself); the same operations in the same order
// as one cell at a time, so the results are the same to the bit.
typedef float Lanes __attribute__((vector_size(16)));
constexpr int kLanes = 4;

inline Lanes load(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(float* p, const Lanes& v)
{
    std::memcpy(p, &v, sizeof v);
}

template <class T>
inline T wave(T left, T right, T below, T above, T older)
{
    return ((left + right + below + above) * 0.5f - older) * 0.99f;
}

} // namespace

void Effect15Ripples::reset(int width, int height)
{
    gridWidth = width;
    gridHeight = height;
    stepCount = 0;
    heights.setSize(2 * width * height);
    std::fill(heights.begin(), heights.end(), 0.0f);
}

void Effect15Ripples::step()
{
    ++stepCount;
    if (gridWidth < 1 || gridHeight < 1)
        return;
    const int w = gridWidth;
    float* __restrict written = current();
    const float* __restrict newer = other();
    for (int z = 1; z < gridHeight - 1; ++z) {
        float* __restrict row = written + z * w;
        const float* __restrict mid = newer + z * w;
        const float* __restrict below = mid - w;
        const float* __restrict above = mid + w;
        int x = 1;
        // Single cells up to an aligned store (a store across a cache line costs double).
        for (; x < w - 1 && (reinterpret_cast<std::uintptr_t>(row + x) % sizeof(Lanes)) != 0; ++x)
            row[x] = wave(mid[x - 1], mid[x + 1], below[x], above[x], row[x]);
        for (; x + kLanes <= w - 1; x += kLanes)
            store(row + x, wave(load(mid + x - 1), load(mid + x + 1), load(below + x), load(above + x), load(row + x)));
        for (; x < w - 1; ++x)
            row[x] = wave(mid[x - 1], mid[x + 1], below[x], above[x], row[x]);
    }
    std::fill(written, written + w, 0.0f);
    std::fill(written + (gridHeight - 1) * w, written + gridHeight * w, 0.0f);
    for (int z = 1; z < gridHeight - 1; ++z) {
        written[z * w] = 0.0f;
        written[z * w + w - 1] = 0.0f;
    }
}

void Effect15Ripples::addDrop(float cx, float cz, float rx, float rz, float halfX, float halfZ)
{
    if (!std::isfinite(cx) || !std::isfinite(cz) || !std::isfinite(rx) || !std::isfinite(rz))
        return;
    const float maxX = float(gridWidth - 1), maxZ = float(gridHeight - 1);
    const int x0 = int(std::clamp(cx - rx - halfX, 0.0f, maxX));
    const int x1 = int(std::clamp(cx + rx + halfX, 0.0f, maxX));
    const int z0 = int(std::clamp(cz - rz - halfZ, 0.0f, maxZ));
    const int z1 = int(std::clamp(cz + rz + halfZ, 0.0f, maxZ));
    float* target = other();
    for (int z = z0; z < z1; ++z)
        for (int x = x0; x < x1; ++x) {
            const float dx = float(x) - cx, dz = float(z) - cz;
            if (dx * dx + dz * dz < rx * rx)
                target[z * gridWidth + x] += 0.5f;
        }
}
