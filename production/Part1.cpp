/*
 * Runs the first section. update advances the section clock, places each letter along z from it,
 * steps the rings, letters and background, and fades the background's flash. render sets the
 * camera through SectionCamera, clears, draws the background, aims the light, then draws the
 * letters and rings. init must run first, since update and render return at once while the
 * background is absent. The static helpers hold the geometry; render only feeds them the time,
 * ring index and float value.
 */
#include "production/Part1.h"

#include "core/Image.h"
#include "core/MathHelpers.h"
#include "production/SectionCamera.h"
#include "render/LightSetup.h"
#include "render/EngineContext.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"

#include <initializer_list>

namespace {

// Character i of this string is letter i; the terminator is why the array is LETTER_COUNT + 1
// long.
const char letterOrder[Part1::LETTER_COUNT + 1] = "QUILLNEST";

const Vector eyes[Part1::SHOT_COUNT] = {
    Vector(-400.0f, 0.0f, -200.0f), Vector(-500.0f, 0.0f, -600.0f), Vector(400.0f, 0.0f, -200.0f),
    Vector(500.0f, 0.0f, -600.0f),  Vector(500.0f, 400.0f, -600.0f),
};

// The background's brightness below which its flash has died away.
constexpr float kFlashFloor = 0.0001f;
// Starting from 1, the background's brightness is set 26 times, the last at 0.7^25 ≈ 1.3e-4. After
// that, flash is below the floor and setColor stops.
constexpr float kFlashDecay = 0.7f;

bool inStep(float g, std::initializer_list<int> steps)
{
    for (int s : steps)
        if (g >= float(s) && g < float(s + 1))
            return true;
    return false;
}

} // namespace

Part1::Part1(MainPart* owner) : Part(owner) {}

Part1::~Part1() = default;

String Part1::letterName(int i)
{
    String name("QV-LOGO1");
    if (i >= 0 && i < LETTER_COUNT)
        name.append(letterOrder[i]);
    return name;
}

Vector Part1::letterPosition(int i, float t)
{
    // Letter 0 starts at z 500 and letter 8 at 4500, and all close in at 200 per unit of time.
    // Letter 0 passes z 0 at t 2.5, letter 8 at t 22.5.
    return Vector(0.0f, 0.0f, 500.0f * float(i + 1) - 200.0f * t);
}

Vector Part1::eye(int shot)
{
    return shot >= 0 && shot < SHOT_COUNT ? eyes[shot] : eyes[0];
}

Vector Part1::cameraTarget(const Array<SmartPtr<Effect5>>& letters)
{
    return letters.getSize() >= 2 ? letters[1]->getPosition() : Vector(0.0f, 0.0f, 0.0f);
}

Part1::Pulse Part1::pulse(float f)
{
    Pulse p{1.0f, 1.0f};
    // The negated test also sends a NaN value to the neutral pulse.
    if (!(f > 0.0f))
        return p;
    // Example: f = 2.5 gives g = 2.5, in step 2, so p1 = 1.15 + 0.15 sin(0.5π) = 1.3 and p2 stays
    // 1. Each step covers [s, s + 1).
    const float g = mathFmod(f, 16.0f);
    const float beat = 1.15f + 0.15f * mathSin(kMathPi * mathFrac(g));
    if (inStep(g, {0, 2, 11}))
        p.p1 = beat;
    if (inStep(g, {4, 12}))
        p.p2 = beat;
    return p;
}

Matrix Part1::view(const Vector& from, const Vector& target, float f)
{
    Matrix m = SectionCamera::lookingAt(from, target);
    if (f > 0.0f) {
        const Pulse p = pulse(f);
        for (int c = 0; c < 4; ++c) {
            m.m[1][c] *= p.p1;
            m.m[0][c] *= p.p2;
        }
    }
    return m;
}

Matrix Part1::tunnelTransform(int i, int n, double t)
{
    // With n = 10, ring 9 gets s = 1.31 and turns at 1.9 / 3 ≈ 0.63 per unit of time; ring 0 gets
    // s = 0.5 and turns at 1/3.
    const float s = 0.5f + 0.009f * float(n) * float(i);
    Matrix m;
    m.m[0][0] = s;
    m.m[1][1] = s;
    Matrix turn;
    turn.rotationZ(float((1.0 + double(float(i) / float(n))) * t / 3.0));
    m.multiplyInPlace(turn);
    return m;
}

float Part1::tunnelScroll(int i)
{
    return 0.4f * (1.0f + 0.2f * float(i));
}

void Part1::init()
{
    Renderer* renderer = getRenderer();
    partTime = 0.0;
    // A small start value lets the first few updates set the background's colour before the flash
    // drops below the floor.
    flash = 0.01f;
    for (int i = 0; i < TUNNEL_COUNT; ++i) {
        // Each array grows by one slot just before the new effect is stored in it.
        tunnels.setSize(i + 1);
        tunnels[i] = new Effect10(renderer);
        tunnels[i]->init();
    }
    for (int i = 0; i < LETTER_COUNT; ++i) {
        letters.setSize(i + 1);
        letters[i] = new Effect5(renderer);
        const String alpha = letterName(i);
        letters[i]->init(loadImage(alpha + "C", &alpha, 32, 32));
    }
    light = new DirectionalLight(renderer);
    background = new Effect2(renderer);
    background->init("farbverl1");
    shot = ShotCounter();
}

void Part1::update(double dt)
{
    if (!background)
        return;
    partTime += dt;
    for (SmartPtr<Effect10>& tunnel : tunnels)
        tunnel->update(dt);
    for (int i = 0; i < letters.getSize(); ++i) {
        letters[i]->setPosition(letterPosition(i, float(partTime)));
        letters[i]->update(dt);
    }
    background->update(dt);
    // The flash fades per update call, not per second.
    if (flash > kFlashFloor) {
        background->setColor(Color(flash, flash, flash, 1.0f));
        flash *= kFlashDecay;
    }
    // Checked after the decay, so a held note keeps the background at full brightness on every
    // following update.
    if (getNote(FLASH_NOTE) != 0)
        flash = 1.0f;
}

void Part1::render(EngineObject* requester, int pass)
{
    Renderer* renderer = getRenderer();
    if (!background)
        return;
    // The lambda gives a shot's view: its eye aimed at the second letter's current position,
    // stretched by the owner's float value.
    SectionCamera::begin(*this, pass, shot, {CAMERA_NOTE, ShotEdge::Press, SHOT_COUNT},
                         [&](int s) { return view(eye(s), cameraTarget(letters), getFloatValue()); });
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
    // The background goes before the light is on.
    background->render(requester, pass);
    LightSetup::aimWhite(*light, 3.0f, Vector(1.0f, 0.0f, 0.0f));
    // Letters draw only in the frame and layer passes. The rings draw in every pass, with their
    // transform recomputed from the section time on each call.
    if (pass == PASS_FRAME || pass == PASS_LAYER)
        for (SmartPtr<Effect5>& letter : letters)
            letter->render(requester, pass);
    for (int i = 0; i < tunnels.getSize(); ++i) {
        Effect10& tunnel = *tunnels[i];
        tunnel.setRunning(true);
        tunnel.setMatrix(tunnelTransform(i, tunnels.getSize(), partTime));
        tunnel.setScroll(tunnelScroll(i));
        tunnel.render(requester, pass);
    }
}
