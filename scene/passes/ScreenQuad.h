#pragma once

#include "core/Color.h"
#include "core/SmartPtr.h"
#include "scene/mesh/Mesh.h"

class Renderer;

// The quad that post effects and screen overlays draw: corners (-0.5, 0.5), (0.5, 0.5),
// (0.5, -0.5), (-0.5, -0.5) at z 0, triangles (0 1 2) and (2 3 0), one material (unlit,
// two-sided, no textures: the caller binds them), one colour for every corner, and a number of
// texture-coordinate sets, each (0, 0), (1, 0), (1, 1), (0, 1) when built. Under ScreenPass's
// frustum it covers the whole bound target; texture set k feeds stage k.
class ScreenQuad {
public:
    enum { CORNERS = 4 };

    // Builds the mesh anew (replacing an earlier one) with its display: dynamic displays can be
    // refreshed, static ones only rebuilt. The colour starts at `color`.
    void build(Renderer* renderer, int textureSets, bool dynamic = false,
               const Color& color = Color(1.0f, 1.0f, 1.0f, 1.0f));
    bool isBuilt() const { return bool(mesh); }
    // Position of a corner (0 top left, then clockwise).
    static float cornerX(int corner);
    static float cornerY(int corner);
    int getTextureSetCount() const;

    // The vertices to the corners at +-half (+-0.5, the whole target, by default).
    void resetCorners(float half = 0.5f);
    // Texture set `set` shows the window u0..u1 x v0..v1: the corners get (u0, v0), (u1, v0),
    // (u1, v1), (u0, v1). Sets the quad does not have are left alone.
    void setWindow(int set, float u0, float v0, float u1, float v1);
    // One corner's coordinates in one set (rotated windows).
    void setCorner(int set, int corner, float u, float v);
    float getU(int set, int corner) const;
    float getV(int set, int corner) const;
    void setColor(const Color& color);
    const Color& getColor() const;

    // Makes a new display from the mesh.
    void rebuild();
    // Refills the display's colours, coordinates and positions (normals off); dynamic only.
    void refresh();
    // Draws the display under world matrix 0 and the pending states.
    void draw();

    Mesh* getMesh() const { return mesh.get(); }

private:
    TextureVertex* corner(int set, int corner) const;

    SmartPtr<Mesh> mesh;
    Renderer* renderer = nullptr;
    bool dynamic = false;
};
