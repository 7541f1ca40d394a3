/*
 * Builds and drives the test bench. init makes every copy of every row through its make function
 * and stops the rows not meant to start. It holds each copy in its row and as a plain pointer in
 * one flat list, which update walks. init also makes the main light and a black ambient light,
 * then binds the keys. onKey keeps Shift and Ctrl to itself and passes every other key to the key
 * table together with Shift's state. The static helpers are plain formulas of the clock and keep
 * no state.
 */
#include "modes/TestMode.h"
#include "modes/TestModeFactory.h"

#include "app/LoadingScreen.h"
#include "core/MathHelpers.h"
#include "effects/Effect13.h"
#include "effects/Effect24.h"
#include "effects/Glow.h"
#include "render/AmbientLight.h"
#include "render/DirectionalLight.h"
#include "scene/passes/SkyBox.h"

#include <cmath>

TestMode::TestMode(Renderer* renderer) : ViewerMainPart(renderer) {}

MainPart* createTestMode(Renderer* renderer) { return new TestMode(renderer); }

TestMode::~TestMode()
{
    // The flat lists hold plain pointers into the rows' effects, so they are emptied before the
    // rows release those effects.
    effects.clear();
    drawingOrder.clear();
    mainLight.release();
    lights.clear();
    // Rows give up their effects last to first.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        row->effects.clear();
    rows.clear();
    ambientLight.release();
    glow.release();
    skyBox.release();
}

void TestMode::init()
{
    startViewer({true, &skyBox, nullptr, &glow, nullptr, &lights});

    rows = rowList();
    for (BenchRow& row : rows)
        for (int copy = 0; copy < row.copies; ++copy) {
            SmartPtr<Effect> effect = row.make(renderer, copy);
            // Stopped before it is added, so no update runs it unless its key starts it.
            if (!row.startsRunning)
                effect->setRunning(false);
            row.effects.add(effect);
            effects.push_back(effect.get());
        }

    // Made after the rows; the lighting helpers in the frame expect both lights to exist.
    mainLight = new DirectionalLight(getRenderer());
    ambientLight = new AmbientLight(getRenderer(), Color(0.0f, 0.0f, 0.0f, 0.0f));
    bindKeys();

    // Only now does the sky show by default; it starts false.
    skyOn = true;
    endLoadingScreen();
}

void TestMode::bindKeys()
{
    for (const BenchRow& row : rows) {
        // A row with an action binds only its first copy, so such a row needs at least one copy;
        // the lambda keeps the pointer and a copy of the action.
        if (row.action) {
            Effect* effect = row.effects[0].get();
            const BenchRow::Action action = row.action;
            keys.bind(row.key, row.bank, [effect, action](bool down) { action(*effect, down); });
            continue;
        }
        // Without an action every copy of the row shares the one key and bank.
        for (const SmartPtr<Effect>& effect : row.effects)
            keys.bind(row.key, row.bank, effect.get());
    }
    keys.bindNothing('A', BenchKeyTable::FIRST);
    // The glow is drawn only while Shift and 'P' are held.
    keys.bind('P', BenchKeyTable::SHIFT, [this](bool down) { glowOn = down; });
    // The background is cleared instead of the sky box while 'Z' is held.
    keys.bind('Z', BenchKeyTable::FIRST, [this](bool down) { skyOn = !down; });
}

Effect13* TestMode::getText() const
{
    return rowEffect<Effect13>();
}

Effect24* TestMode::getSpikeStar() const
{
    return rowEffect<Effect24>();
}

void TestMode::update(double dt)
{
    sceneTime += dt;
    for (Effect* effect : effects)
        effect->update(dt);
}

void TestMode::onKey(int virtualKey, bool released)
{
    const bool down = !released;
    // Shift and Ctrl only set their flags and never reach the key table.
    if (virtualKey == kShiftKey) {
        shiftDown = down;
        return;
    }
    if (virtualKey == kCtrlKey) {
        ctrlDown = down;
        return;
    }
    keys.onKey(virtualKey, shiftDown, down);
}

Matrix TestMode::tunnelMatrix(int i, int n, float t)
{
    // For i 2 of n 10: s = 0.5 + 0.009 x 20 = 0.68, turning at (0.2 + 1) / 3 = 0.4 radians a
    // second.
    const float s = 0.5f + 0.009f * float(i) * float(n);
    Matrix scale;
    scale.m[0][0] = s;
    scale.m[1][1] = s;
    Matrix turn;
    turn.rotationZ((float(i) / float(n) + 1.0f) * t / 3.0f);
    return scale * turn;
}

float TestMode::tunnelScroll(int i)
{
    // Tunnel 0 scrolls at 0.4, tunnel 5 at 0.8.
    return (0.2f * float(i) + 1.0f) / 10.0f * 4.0f;
}

Vector TestMode::cubePosition(float a, float b)
{
    // b is the height angle: b = 0 lies on the xy circle, b = pi/2 gives (0, 0, 500).
    return Vector(500.0f * std::sin(a) * std::cos(b), 500.0f * std::cos(a) * std::cos(b), 500.0f * std::sin(b));
}

Matrix TestMode::flyingObjectTransform(float t)
{
    Matrix rx, ry, rz;
    rx.rotationX(kMathPi * std::sin(kMathPi * t / 7.5f));
    ry.rotationY(kMathPi * std::cos(kMathTwoPi * t / (3.21f * 7.5f)));
    rz.rotationZ(kMathTwoPi * t / (5.67f * 4.5f));
    const Matrix move(Vector(100.0f * std::sin(kMathPi * t / 14.0f), 100.0f * std::cos(kMathPi * t / 13.7f),
                             100.0f * std::sin(kMathPi * t / 12.3f)));
    return rx * ry * rz * move;
}
