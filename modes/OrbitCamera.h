#pragma once

#include "core/Matrix.h"
#include "core/Vector.h"

// The viewer modes' mouse camera. Three drags act on three quantities, each an absolute
// function of the mouse travel since its drag began, so nothing builds up from frame to frame:
//   left drag           zoom: distance follows the vertical travel (never below kMinDistance)
//   right drag          spin: the object's turn follows the travel
//   no button held      orbit: the camera's turn follows the mouse
// Releasing either button re-bases the orbit on the mouse position and angles of that moment,
// so the free turn goes on from where it stands without a jump. With both buttons held the
// zoom and the spin apply and the orbit stays.
//
// Buttons and moves only record; step applies the drags with the scales of that moment
// (the modes read them from the configuration at every frame's render).
class OrbitCamera {
public:
    // Mouse travel (0..1 over the window) to radians (x, y) and to distance units (z).
    struct Scales {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        // mouseScaleX, mouseScaleY, mouseScaleZ as stored now (0 when missing: that drag freezes).
        static Scales fromConfig();
    };

    static constexpr float kMinDistance = 1e-7f;

    void onMouseMove(float x, float y);
    void onLeftButton(bool released);
    void onMiddleButton(bool released);
    void onRightButton(bool released);

    // The drags held now, with these scales.
    void step(const Scales& scales);

    // rotationY(orbitAngleY) x rotationX(orbitAngleX) with its translation row (0, 0, reach).
    Matrix orbit(float reach) const;
    // The camera placement for setViewTransform: the inverse of orbit(reach) with centre added
    // to its translation. The camera looks at centre from reach away.
    Matrix view(float reach, const Vector& centre) const;
    // The object's turn: rotationY(spinY) x rotationX(spinX).
    Matrix spin() const;

    float orbitAngleY = 0.0f;
    float orbitAngleX = 0.0f;
    float orbitBaseY = 0.0f;
    float orbitBaseX = 0.0f;
    float distance = 1.0f;
    float spinY = 0.0f;
    float spinX = 0.0f;
    float spinStartY = 0.0f;
    float spinStartX = 0.0f;
    bool leftDown = false;
    bool middleDown = false;
    bool rightDown = false;
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    float leftStartX = 0.0f;
    float leftStartY = 0.0f;
    float rightStartX = 0.0f;
    float rightStartY = 0.0f;
    float distanceStart = 1.0f;
    float orbitRefX = 0.0f;
    float orbitRefY = 0.0f;

private:
    // A drag ended: the free turn continues from here.
    void rebase();
};
