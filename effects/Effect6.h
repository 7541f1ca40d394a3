#pragma once

#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"

class Object;

// A planar mirror: a 1000 x 1000 square in the plane of three points. The owner calls
// setClipPlane before it draws its scene objects and renderMirror after them, in every pass.
// In the frame and layer passes renderMirror has the running main part draw the scene again
// (pass 8) reflected in the plane with the culling reversed; the back plane then keeps only
// the reflected copies behind the mirror, and the square multiplies the frame by its texture
// and tint. The front plane keeps the scene's own draw on the viewer's side.
//
// The effect draws only through those two calls: its render is an error while it runs.
class Effect6 : public Effect {
public:
    enum { CLIP_PLANE_BIT = 1 };

    explicit Effect6(Renderer* renderer);
    ~Effect6() override;

    // The planes through p3, p2, p1 (front) and p1, p2, p3 (back), the reflection in the
    // front plane, the square's world matrix, the square and its texture.
    void init(Vector p1, Vector p2, Vector p3, Matrix transform);
    // Clip plane 0 for the owner's scene objects: the front plane in the frame and layer
    // passes, the back plane in the mirror pass. Bit 0 of CLIPPLANEENABLE stays set until
    // renderMirror clears it.
    void setClipPlane(Object* requester, int pass);
    // The reflected scene (frame and layer passes), then the square (frame, glow and layer
    // passes; black in the glow pass).
    void renderMirror(Object* requester, int pass);
    // Reports the fatal error while running; owners call the two operations above instead.
    void render(EngineObject* requester, int pass) override;

    // The passes that draw the scene in front of the mirror, and whose mirror image is drawn.
    static bool seesReflection(int pass) { return pass == PASS_LAYER || (pass & PASS_FRAME) != 0; }

    SmartPtr<Mesh> mesh;
    SmartPtr<Texture> texture;
    Matrix transform;
    float halfSize = 500.0f;
    Matrix reflection;
    Quaternion frontPlane{1.0f, 0.0f, 0.0f, 0.0f};
    Quaternion backPlane{1.0f, 0.0f, 0.0f, 0.0f};
};
