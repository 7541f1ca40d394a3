#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "effects/common/Effect.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"
#include "scene/MeshContainer.h"

#include <cstdint>

// A coat of fur on every mesh of a loaded scene: the scene is drawn as it is, then eight
// alpha-blended shells of each mesh, each pushed a little further out along the world-space
// vertex normals and textured with "fur_alpha+fur_alpha" (colour and alpha from one picture),
// laid out per triangle at a fixed texel density from a pseudo-random origin per triangle.
//
// The shells are built once, from the scene's pose at init; the scene itself keeps moving.
// A scene node without geometry has no shell; a scene that could not be loaded gives no
// shells and nothing is drawn.
class Effect30 : public Effect {
public:
    enum { SHELLS = 8 };

    explicit Effect30(Renderer* renderer);
    ~Effect30() override;

    // The scene by name, the texture, the settings and the shells.
    void init(const String& sceneName);
    // One shell mesh per scene mesh (an empty entry for a node without geometry).
    void buildShells();
    // While running, in passes 1 and 16.
    void render(EngineObject* requester, int pass) override;

    // The texture origin of source triangle t: ((t + 1) t t / 1000, (t t + 1) t t / 1000)
    // modulo 1, the products taken in 32 bits as they wrap and read as signed.
    static float originU(int t);
    static float originV(int t);

    SmartPtr<MeshContainer> scene;
    Array<SmartPtr<Mesh>> shells;
    SmartPtr<Texture> texture;
    // The scene's matrix and the shells' world matrix.
    Matrix transform;
    std::int32_t shellCount = SHELLS;
    // The outermost shell lies just below this many world-space normals out.
    float shellDepth = 0.5f;
    // Texture units per world unit.
    float textureScale = 1.0f / 120.0f;

private:
    SmartPtr<Mesh> buildShell(Mesh& source, const Matrix& world) const;
};
