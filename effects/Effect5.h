#pragma once

#include "core/Image.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"

class Mesh;

// An image as a relief of boxes, one per pixel on a grid of 11 x 11 units: each box as tall as
// its pixel's alpha (A / 1.5 up and down) and coloured with the pixel's colour, lit and added
// onto the frame. The relief turns slowly and pulses in height, both in a phase set by its
// depth, so reliefs at different z move out of step. Drawn while running: additively in
// passes 1, 8 and 16 (where a changed image is first sent to the device), and as the caller's
// states leave it in the glow pass 4.
class Effect5 : public Effect {
public:
    explicit Effect5(Renderer* renderer);
    ~Effect5() override;

    // One box per pixel of the image, flat at first, then shaped by applyImage. A missing
    // image, or one without rows or columns, gives no mesh: the relief then draws nothing.
    void init(SmartPtr<Image> source);
    // Box heights and colours from the image; the display is sent again at the next draw.
    void applyImage();

    Vector getPosition() const { return position; }
    void setPosition(Vector newPosition) { position.set(newPosition); }

    // While running: the clock and the turn.
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    // --- Motion, plain functions of the depth z and the time t ---
    // The height factor 0.4 sin(z / 100 + 1.33 t) + 0.55, within 0.15..0.95.
    static float pulse(float z, float t);
    // The turn about x, then y, with the phase z / 200.
    static Matrix turn(float z, float t);
    // What render draws with: y scaled by the pulse, then the turn, then moved to position.
    Matrix drawMatrix() const;

    SmartPtr<Mesh> mesh;
    // The relief's rotation, rebuilt by every running update.
    Matrix transform;
    Vector position{0.0f, 0.0f, 0.0f};
    SmartPtr<Image> image;
    // The mesh changed since its display was made.
    bool displayDirty = false;
    float cellWidth = 0.0f;
    float cellDepth = 0.0f;

private:
    // The eight corners of the box of pixel (i, j), from -h to h in y.
    void layBox(int i, int j, float h);
};
