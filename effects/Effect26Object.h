#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "effects/Effect26.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneMesh.h"

// Flags on a moving scene: the scene "flag" flies along a path, and one Effect26 hangs
// between each pair of its marker spheres "flag<n>Point0" and "flag<n>Point1" (names in any
// case), its anchors kept on the markers. The flags are updated and drawn only through this
// object. A flag whose marker is missing is neither placed nor drawn; without the scene
// nothing is.
class Effect26Object : public Effect {
public:
    explicit Effect26Object(Renderer* renderer);
    ~Effect26Object() override;

    // Loads the scene, gathers its sphere markers whose lower-cased names start with the
    // prefix, and makes (markers / 2) flags.
    void init();

    // While running: time, the flags, and the camera from the path's previous point to its
    // current one (the first time from that point to itself, a degenerate but finite matrix).
    void update(double dt) override;
    // Passes 1 and 16, while running: the lit scene under the camera matrix, then each
    // placeable flag on its markers.
    void render(EngineObject* requester, int pass) override;

    // The marker named prefix + n + "Point" + k (any case); empty when there is none.
    SmartPtr<OneMesh> findMarker(const String& markerPrefix, int n, int k) const;
    // The flight path at time t.
    static Vector pathAt(float t);

    SmartPtr<MeshContainer> scene;
    Array<SmartPtr<Effect26>> flags;
    Array<SmartPtr<OneMesh>> markers;
    String prefix;
    Matrix camera;

private:
    // Kept per object: two objects do not share one path point.
    Vector previousPoint{0.0f, 0.0f, 0.0f};
    bool hasPreviousPoint = false;
};
