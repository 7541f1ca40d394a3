/*
 * Shared frame of the box-sphere sections. start resets the clock and the shot counter and records
 * the two effects that update then advances in order. render lets SectionCamera step the shot and
 * build the camera from eye at the part time, clears to the section's colour, then leaves the
 * drawing to the subclass's drawEffects before the glow goes over it.
 */
#include "production/BoxSphereSection.h"

#include "core/MathHelpers.h"
#include "effects/Effect34.h"
#include "production/SectionCamera.h"
#include "production/SectionFrame.h"
#include "render/Renderer.h"

namespace {

constexpr int kShotNote = 12;

} // namespace

BoxSphereSection::BoxSphereSection(MainPart* owner, const Color& color) : GlowSection(owner), clearColor(color) {}

BoxSphereSection::~BoxSphereSection() = default;

Vector BoxSphereSection::boxCentre(float a, float b)
{
    // Spherical placement: a turns around the z axis and b lifts towards it, so every centre lies
    // kSphereRadius from the origin; a = 0, b = 0 gives (0, 1400, 0).
    const float cosB = mathCos(b);
    return Vector(kSphereRadius * mathSin(a) * cosB, kSphereRadius * mathCos(a) * cosB, kSphereRadius * mathSin(b));
}

Vector BoxSphereSection::circlingEye(int shot, float t)
{
    // around and along trace a 600-unit circle one and a half times as fast as bob swings the
    // height by up to 250; at t = 0 the default shot sits at (0, 750, -600).
    const float around = 600.0f * mathSin(1.5f * t);
    const float along = 600.0f * mathCos(1.5f * t);
    const float bob = 250.0f * mathSin(t);
    switch (shot) {
    case 1:
        return Vector(-around, -750.0f - bob, -along);
    case 2:
        return Vector(-around, 750.0f - bob, along);
    case 3:
        return Vector(around, -750.0f - bob, -along);
    default:
        return Vector(-around, 750.0f + bob, -along);
    }
}

Vector BoxSphereSection::eye(int shot, float t) const { return circlingEye(shot, t); }

void BoxSphereSection::start(EngineObject* first, EngineObject* second)
{
    partTime = 0.0;
    shots = ShotCounter();
    updated[0] = first;
    updated[1] = second;
}

void BoxSphereSection::scatterBoxes(Effect34& boxes)
{
    for (int i = 0; i < BOX_COUNT; ++i) {
        // Two statements: a is drawn before b.
        const float a = randomUnit() * kMathTwoPi;
        const float b = randomUnit() * kMathTwoPi;
        boxes.setup(boxCentre(a, b), kBoxSize);
    }
}

void BoxSphereSection::update(double dt)
{
    partTime += dt;
    for (EngineObject* effect : updated)
        if (effect)
            effect->update(dt);
}

void BoxSphereSection::render(EngineObject* requester, int pass)
{
    SectionCamera::begin(*this, pass, shots, {kShotNote, ShotEdge::Press, SHOT_COUNT},
                         [&](int shot) { return SectionCamera::lookingAt(eye(shot, float(partTime))); });
    SectionFrame::clear(getRenderer(), clearColor);
    drawEffects(requester, pass);
    drawGlow(requester, pass);
}
