#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "effects/Effect26OneArm.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"

// A flag: a cloth of strands (one per column) hanging from the line between anchorA and
// anchorB, blown by a wind field, with a plain texture whose v range texV0..texV1 runs across
// the columns. One simulation step per update. Without setAnchors both anchors are the
// origin. Drawing leaves its states set (it restores nothing) and rebuilds the vertices at
// every render once it has stepped.
class Effect26 : public Effect {
public:
    explicit Effect26(Renderer* renderer);
    ~Effect26() override;

    // A single column or row has no spread: the terms that divide by columns - 1 or
    // rows - 1 are 0 then.
    void init(const String& textureName, int columns, int rows, float spacing, float segmentLength, float stiffness,
              float windAmplitude, float texV0, float texV1);
    void setAnchors(const Vector& a, const Vector& b)
    {
        anchorA = a;
        anchorB = b;
    }

    // While running: time += dt, then one step.
    void update(double dt) override;
    // Passes 1, 2, 4, 8 and 16, while running.
    void render(EngineObject* requester, int pass) override;

    // The wind's push at column fraction u (c / columns), row fraction v (r / rows) and time
    // t, before its 0.3 scale. The z term keeps an amplitude of 1 whatever windAmplitude is.
    static Vector wind(float u, float v, float t, float windAmplitude);
    // Roots on the anchor line (points 0 and 1), the wind on every point, then the chain.
    void step();
    // Vertex columns x r + c = point r of strand c + vertexOffset; then the normals.
    void rebuildVertices();

    SmartPtr<Mesh> mesh;
    SmartPtr<Texture> texture;
    Array<Effect26OneArm> arms;
    int columns = 0;
    int rows = 0;
    float spacing = 0.0f;
    float segmentLength = 0.0f;
    float stiffness = 0.0f;
    bool dirty = false;
    Vector anchorA{0.0f, 0.0f, 0.0f};
    Vector anchorB{0.0f, 0.0f, 0.0f};
    Vector vertexOffset{0.0f, 0.0f, 0.0f};
    float windAmplitude = 0.0f;
    float texV0 = 0.0f;
    float texV1 = 0.0f;

private:
    void buildCloth();
    // i / (count - 1), or 0 for a single element.
    static float spread(int i, int count);
};
