#pragma once

#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"

class Mesh;
class Texture;

// A long textured tube around the camera's path, added to the picture, whose texture flows
// along it: the whole tube moves along z by the scroll position modulo one texture repeat, so
// it jumps back by exactly one repeat and the flow looks endless.
class Effect10 : public Effect {
public:
    explicit Effect10(Renderer* renderer);
    ~Effect10() override;

    // Radius 400, 1 ring of 15 sides, length 10000, texture 10 times around and 9 times along,
    // identity placement, time 0; the tube built (its display at the first render) and
    // "tunnel_alpha" loaded.
    void init();
    // scroll = time x speed.
    void setScroll(float speed);
    void setMatrix(const Matrix& placement) { transform = placement; }

    // Passes 1, 2 and 16, while running.
    void render(EngineObject* requester, int pass) override;

    // Vertex s of ring r: (400 sin a, 400 cos a, r length / rings - length / 2), a = 2 pi s / sides.
    Vector tubeVertex(int ring, int side) const;
    // Texture coordinate of column s (0 .. sides, the last one closing the seam) of ring r.
    float tubeU(int side) const { return float(side) / float(sides) * repeatAround; }
    float tubeV(int ring) const { return float(ring) / float(rings) * repeatAlong; }
    // How far along z the tube is moved for a scroll position: the fraction in 0..1 of one
    // texture repeat (length / repeatAlong).
    float scrollOffset(float scrollPosition) const;
    // World matrix 0 of a draw: the placement moved along z by scrollOffset(scroll).
    Matrix world() const;

    SmartPtr<Mesh> mesh;
    SmartPtr<Texture> texture;
    bool meshDirty = false;
    float radius = 0.0f;
    int rings = 0;
    int sides = 0;
    float length = 0.0f;
    float repeatAround = 0.0f;
    float repeatAlong = 0.0f;
    Matrix transform;
    float scroll = 0.0f;

private:
    void buildTube();
};
