#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "effects/Effect16Point.h"

#include <cstdint>

class Mesh;
class Renderer;
class Texture;

// A group of spots with their texture (made in code) and their mesh: one textured square per
// shown spot, rebuilt only after a spot changed.
class Effect16PointHolder : public Object {
public:
    Effect16PointHolder();
    ~Effect16PointHolder() override;

    // The spot picture of an n x n texture: with h = n / 2 and (x', y') the pixel counted from
    // (h, h), v = 1 - |(x', y')| / h floored at 0, grey v^2, alpha 255.
    static std::uint32_t spotPixel(int x, int y, int n);
    // The n x n spot texture with mip levels (the program's texture format).
    void makeTexture(Renderer* renderer, int n);

    // When a spot changed: the mesh anew from the shown spots (a display only when one is
    // shown); otherwise nothing.
    void buildMesh(Renderer* renderer);

    Array<Effect16Point> points;
    SmartPtr<Mesh> mesh;
    SmartPtr<Texture> texture;
    bool meshDirty = false;

private:
    void addSpot(const Effect16Point& point);
};
