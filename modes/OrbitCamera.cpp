/*
 * The mouse camera's handlers only store the pointer position and, at a press, the value the drag
 * starts from. step turns the travel since then into absolute values. orbit, view and spin build
 * matrices from whatever step last left, so a frame calls step before reading them.
 */
#include "modes/OrbitCamera.h"

#include "core/IniFile.h"

OrbitCamera::Scales OrbitCamera::Scales::fromConfig()
{
    Scales scales;
    scales.x = demoConfig.getFloat("mouseScaleX");
    scales.y = demoConfig.getFloat("mouseScaleY");
    scales.z = demoConfig.getFloat("mouseScaleZ");
    return scales;
}

void OrbitCamera::onMouseMove(float x, float y)
{
    mouseX = x;
    mouseY = y;
}

// A press keeps the start point and distance; with the z scale 2, dragging from y 0.4 to 0.6 gives
// distance 1 + 0.2 x 2 = 1.4.
void OrbitCamera::onLeftButton(bool released)
{
    leftDown = !released;
    if (released) {
        rebase();
        return;
    }
    leftStartX = mouseX;
    leftStartY = mouseY;
    distanceStart = distance;
}

void OrbitCamera::onMiddleButton(bool released)
{
    middleDown = !released;
}

void OrbitCamera::onRightButton(bool released)
{
    rightDown = !released;
    if (released) {
        rebase();
        return;
    }
    rightStartX = mouseX;
    rightStartY = mouseY;
    spinStartY = spinY;
    spinStartX = spinX;
}

// With the reference set to the current mouse and angles, zero travel gives the current angles;
// without it the orbit would leap by the whole travel the drag made while the orbit stood still.
void OrbitCamera::rebase()
{
    orbitRefX = mouseX;
    orbitRefY = mouseY;
    orbitBaseY = orbitAngleY;
    orbitBaseX = orbitAngleX;
}

void OrbitCamera::step(const Scales& scales)
{
    if (leftDown) {
        // Measured from the press each frame, so a missed frame loses nothing.
        distance = (mouseY - leftStartY) * scales.z + distanceStart;
        // Never at the centre itself: the view would have no direction.
        if (distance < kMinDistance)
            distance = kMinDistance;
    }
    if (rightDown) {
        spinY = (mouseX - rightStartX) * scales.x + spinStartY;
        spinX = (mouseY - rightStartY) * scales.y + spinStartX;
    }
    // The middle button does not hold the orbit back; only the left and right ones do.
    if (!leftDown && !rightDown) {
        orbitAngleY = (mouseX - orbitRefX) * scales.x + orbitBaseY;
        orbitAngleX = (mouseY - orbitRefY) * scales.y + orbitBaseX;
    }
}

Matrix OrbitCamera::orbit(float reach) const
{
    Matrix turnY;
    turnY.rotationY(orbitAngleY);
    Matrix turnX;
    turnX.rotationX(orbitAngleX);
    Matrix result = turnY * turnX;
    result.setTranslation(0.0f, 0.0f, reach);
    return result;
}

Matrix OrbitCamera::view(float reach, const Vector& centre) const
{
    Matrix placement = orbit(reach);
    // The centre is added after inverting, so it shifts the camera's placement directly rather
    // than being turned by the orbit.
    placement.invert();
    placement.setTranslation(placement.getTranslation() + centre);
    return placement;
}

Matrix OrbitCamera::spin() const
{
    Matrix turnY;
    turnY.rotationY(spinY);
    Matrix turnX;
    turnX.rotationX(spinX);
    return turnY * turnX;
}
