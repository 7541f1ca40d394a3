#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "effects/common/Effect.h"
#include "effects/Effect35Object.h"

class MeshContainer;

// A loaded scene drawn lit (its lights on only while it draws), with a glowing line trail
// dragged after every vertex of every object that has triangles (one Effect35Object per such
// object). Drawn while running in passes 1, 16 and any pass with the glow bit (4): the scene in
// all of them, the trails in 1 and 16 only; the trails move once per pass-1 render. A scene
// that could not be loaded draws nothing.
class Effect35 : public Effect {
public:
    explicit Effect35(Renderer* renderer);
    ~Effect35() override;

    // The scene by name through the scene manager (a missing one is reported there).
    void init(const String& sceneName);
    // The same with a scene already at hand (null: nothing to draw).
    void initScene(const SmartPtr<MeshContainer>& loaded);
    // World matrix of the scene and of the trails' heads; the identity until set.
    void setTransform(const Matrix& value) { transform = value; }

    void render(EngineObject* requester, int pass) override;

    Array<SmartPtr<Effect35Object>> objects;
    Matrix transform;
    SmartPtr<MeshContainer> scene;
};
