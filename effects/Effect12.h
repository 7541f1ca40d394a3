#pragma once

#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "effects/common/Effect.h"

class CubeTexture;
class MeshContainer;

// A loaded scene drawn eight times like the images of a kaleidoscope: each copy is the scene's
// placement reflected across one, two or three coordinate planes (one copy per octant), the
// whole turned slowly, every copy cut by clip planes 1-3 at its octant's walls (with an
// overlap of 0.03). The scene's surfaces carry a cube map made from the picture "TRONIC" on all
// six faces. The scene "kaleidoscope" is drawn lit and three times larger. Drawn in passes 1,
// 4, 8 and 16 while running; a scene that could not be loaded draws nothing.
class Effect12 : public Effect {
public:
    explicit Effect12(Renderer* renderer);
    ~Effect12() override;

    // The scene (through the scene manager, any case) and the cube map.
    void init(const String& name);
    // While running: the clock, the turn and the placement.
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    bool isKaleidoscope() const { return sceneName == "kaleidoscope"; }

    // --- The arrangement, plain functions ---
    // Scale 2, turned about x, then y.
    static Matrix turnAt(float t);
    // Turned about x, y, z and moved within the first octant; the "kaleidoscope" scene three
    // times larger (its translation kept).
    static Matrix placementAt(float t, bool kaleidoscope);
    // Copy i's placement: column 0, 1 or 2 negated for each of the bits 0, 1, 2 of i set.
    static Matrix mirroredPlacement(const Matrix& placement, int copy);
    // Whether copy i is reflected an odd number of times (its triangles turn round).
    static bool reversesWinding(int copy);
    // World plane of clip plane `axis` + 1 (axis 0, 1, 2 for x, y, z) for copy i: the copy's
    // side of that coordinate plane, 0.03 beyond it; every side turned round in the mirror
    // pass. planeSpace takes the arrangement's space to world space.
    static Quaternion copyClipPlane(int axis, int copy, int pass, const Matrix& planeSpace);

    SmartPtr<CubeTexture> cubeTexture;
    SmartPtr<MeshContainer> scene;
    // The arrangement's common rotation and scale.
    Matrix turn;
    // The scene's placement inside one octant.
    Matrix placement;
    // The init argument, lower-cased.
    String sceneName;
};
