#pragma once

#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"

// Any number of axis-aligned cubes in one mesh, every face showing one picture. The owner adds
// cubes with setup, may move them with setCube and places the whole set with setTransform.
// The device buffers are built at the first render after a setup; later moves only refill the
// positions. It sets no render state of its own: blending, depth and lighting are whatever is
// pending.
//
// A set drawn before any cube was added has no display and reports the mesh's fatal error;
// owners add their cubes first.
class Effect34 : public Effect {
public:
    explicit Effect34(Renderer* renderer);
    ~Effect34() override;

    // time 0, the picture, and an empty mesh with one one-sided material naming it.
    void init(const char* textureName);
    // Appends a cube of half edge `size` at `position` (cube n owns vertices 8n .. 8n + 7).
    void setup(const Vector& position, float size);
    // Moves and resizes a cube that setup made; any other index is ignored.
    void setCube(int index, const Vector& position, float size);
    void setTransform(const Matrix& matrix) { transform = matrix; }
    int getCubeCount() const;

    // While running, in pass 1, 16 or any pass with the glow bit.
    void render(EngineObject* requester, int pass) override;

    SmartPtr<Texture> texture;
    SmartPtr<Mesh> mesh;
    // The device buffers must be built again before the next draw.
    bool displayDirty = false;
    // Positions moved; the buffers must be refilled before the next draw.
    bool positionsDirty = false;
    Matrix transform;
};
