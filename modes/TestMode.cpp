#include "modes/TestMode.h"

#include "app/LoadingScreen.h"
#include "core/Image.h"
#include "core/MathHelpers.h"
#include "effects/Effect1.h"
#include "effects/Effect10.h"
#include "effects/Effect11.h"
#include "effects/Effect12.h"
#include "effects/Effect13.h"
#include "effects/Effect14.h"
#include "effects/Effect15.h"
#include "effects/Effect16.h"
#include "effects/Effect17.h"
#include "effects/Effect18.h"
#include "effects/Effect19.h"
#include "effects/Effect2.h"
#include "effects/Effect20.h"
#include "effects/Effect21.h"
#include "effects/Effect22.h"
#include "effects/Effect23.h"
#include "effects/Effect24.h"
#include "effects/Effect25.h"
#include "effects/Effect26.h"
#include "effects/Effect26Object.h"
#include "effects/Effect27.h"
#include "effects/Effect28.h"
#include "effects/Effect29.h"
#include "effects/Effect3.h"
#include "effects/Effect30.h"
#include "effects/Effect31.h"
#include "effects/Effect32.h"
#include "effects/Effect33.h"
#include "effects/Effect34.h"
#include "effects/Effect35.h"
#include "effects/Effect36.h"
#include "effects/Effect37.h"
#include "effects/Effect38.h"
#include "effects/Effect4.h"
#include "effects/Effect5.h"
#include "effects/Effect6.h"
#include "effects/Effect7.h"
#include "effects/Effect8.h"
#include "effects/Effect9.h"
#include "effects/Glow.h"
#include "modes/FloorMirror.h"
#include "render/AmbientLight.h"
#include "render/DirectionalLight.h"
#include "scene/passes/SkyBox.h"

#include <cmath>
#include <utility>

namespace {

// The scene the kaleidoscope and the flying objects take.
const char* const kObjectAsset = "objectAsset2";

// A new effect, its init with the arguments given, then stopped.
template <typename T, typename... Args>
SmartPtr<T> stopped(Renderer* renderer, Args&&... args)
{
    SmartPtr<T> effect = new T(renderer);
    effect->init(std::forward<Args>(args)...);
    effect->setRunning(false);
    return effect;
}

} // namespace

TestMode::TestMode(Renderer* renderer) : ViewerMainPart(renderer) {}

TestMode::~TestMode()
{
    effects.clear();
    mainLight.release();
    lights.clear();
    effect38.release();
    effect37.release();
    effect36.release();
    effect35.release();
    effect34.release();
    effect33.release();
    effect32.release();
    effect31.release();
    effect30.release();
    effect29.release();
    effect28.release();
    effect27.release();
    effect26Object.release();
    effect26.release();
    effect25.release();
    effect24.release();
    effect23.release();
    effect22.release();
    effect21.release();
    effect20.release();
    effect19.release();
    effect18.release();
    effect17.release();
    effect16.release();
    effect15.release();
    effect14.release();
    effect13.release();
    effect12.release();
    effect11.release();
    effect10s.clear();
    effect9.release();
    effect8.release();
    effect7.release();
    effect6.release();
    effect5.release();
    effect4s.clear();
    effect3.release();
    effect2.release();
    effect1.release();
    ambientLight.release();
    glow.release();
    skyBox.release();
}

void TestMode::init()
{
    // The overlay text is the one effect that runs from the start.
    startViewer({true, &skyBox, nullptr, &glow, nullptr, &lights, &effect13});

    effect1 = stopped<Effect1>(renderer);
    effect2 = stopped<Effect2>(renderer, String("farbverl1"));
    effect3 = stopped<Effect3>(renderer);
    for (int i = 0; i < kPointerCount; ++i)
        effect4s.add(stopped<Effect4>(renderer, float(i) * 0.25f));
    const String reliefAlpha("QV-LOGO1U");
    effect5 = stopped<Effect5>(renderer, loadImage("TUNNEL", &reliefAlpha, 32, 32));
    effect6 = makeFloorMirror(renderer);
    effect7 = stopped<Effect7>(renderer);
    effect8 = stopped<Effect8>(renderer);
    effect9 = stopped<Effect9>(renderer);
    for (int i = 0; i < kTunnelCount; ++i)
        effect10s.add(stopped<Effect10>(getRenderer()));
    effect11 = stopped<Effect11>(renderer, String("QV-INTROSCREENC"), String("einblend1"));
    effect12 = stopped<Effect12>(renderer, String(kObjectAsset));
    effect14 = stopped<Effect14>(renderer, Vector(0.0f, -400.0f, 0.0f));
    effect15 = stopped<Effect15>(renderer, Vector(0.0f, -400.0f, 0.0f));
    // The spots show from a level of 0.3 .. 0.5 on: a level of 0.5 makes them appear when
    // the key runs the effect (setLevel runs it, so it is stopped again).
    effect16 = stopped<Effect16>(renderer);
    effect16->setLevel(0.5f);
    effect16->setRunning(false);
    effect17 = stopped<Effect17>(renderer);
    effect18 = stopped<Effect18>(renderer);
    effect19 = stopped<Effect19>(renderer);
    effect20 = stopped<Effect20>(renderer);
    effect21 = stopped<Effect21>(renderer);
    effect22 = stopped<Effect22>(renderer);
    effect23 = stopped<Effect23>(renderer);
    effect24 = stopped<Effect24>(renderer);
    effect25 = stopped<Effect25>(renderer);
    effect26 = stopped<Effect26>(renderer, String("spikes"), 25, 25, 10.0f, 10.0f, 0.76f, 1.0f, 0.0f, 1.0f);
    effect26Object = stopped<Effect26Object>(renderer);
    effect27 = stopped<Effect27>(renderer);
    effect28 = stopped<Effect28>(renderer);
    effect29 = stopped<Effect29>(renderer);
    effect30 = stopped<Effect30>(renderer, String("envitest1"));
    effect31 = stopped<Effect31>(renderer);
    effect32 = stopped<Effect32>(renderer);
    effect33 = stopped<Effect33>(renderer);
    effect34 = stopped<Effect34>(renderer, "tunnel");
    for (int k = 0; k < kCubeCount; ++k) {
        const float a = randomUnit() * kMathTwoPi;
        const float b = randomUnit() * kMathTwoPi;
        effect34->setup(cubePosition(a, b), 20.0f);
    }
    effect35 = stopped<Effect35>(renderer, String(kObjectAsset));
    effect36 = stopped<Effect36>(renderer);
    effect37 = stopped<Effect37>(renderer);
    effect38 = stopped<Effect38>(renderer);

    mainLight = new DirectionalLight(getRenderer());
    ambientLight = new AmbientLight(getRenderer(), Color(0.0f, 0.0f, 0.0f, 0.0f));

    // Member order: the order of update.
    effects = {effect1.get(), effect2.get(), effect3.get()};
    for (const SmartPtr<Effect4>& pointer : effect4s)
        effects.push_back(pointer.get());
    effects.insert(effects.end(), {effect5.get(), effect6.get(), effect7.get(), effect8.get(), effect9.get()});
    for (const SmartPtr<Effect10>& tunnel : effect10s)
        effects.push_back(tunnel.get());
    effects.insert(effects.end(),
                   {effect11.get(), effect12.get(), effect13.get(), effect14.get(), effect15.get(), effect16.get(),
                    effect17.get(), effect18.get(), effect19.get(), effect20.get(), effect21.get(), effect22.get(),
                    effect23.get(), effect24.get(), effect25.get(), effect26.get(), effect26Object.get(),
                    effect27.get(), effect28.get(), effect29.get(), effect30.get(), effect31.get(), effect32.get(),
                    effect33.get(), effect34.get(), effect35.get(), effect36.get(), effect37.get(), effect38.get()});
    bindKeys();

    skyOn = true;
    endLoadingScreen();
}

void TestMode::bindKeys()
{
    using B = BenchKeyTable;
    keys.bindNothing('A', B::FIRST);
    keys.bind('A', B::SHIFT, effect25.get());
    keys.bind('B', B::FIRST, effect6.get());
    keys.bind('B', B::SHIFT, effect26.get());
    keys.bind('C', B::FIRST, effect1.get());
    keys.bind('C', B::SHIFT, effect26Object.get());
    keys.bind('D', B::FIRST, effect2.get());
    keys.bind('D', B::SHIFT, effect27.get());
    keys.bind('E', B::FIRST, effect3.get());
    keys.bind('E', B::SHIFT, effect28.get());
    for (const SmartPtr<Effect4>& pointer : effect4s)
        keys.bind('F', B::FIRST, pointer.get());
    keys.bind('F', B::SHIFT, effect29.get());
    keys.bind('G', B::FIRST, effect5.get());
    keys.bind('G', B::SHIFT, effect30.get());
    keys.bind('H', B::FIRST, effect7.get());
    keys.bind('H', B::SHIFT, effect31.get());
    keys.bind('I', B::FIRST, effect8.get());
    keys.bind('I', B::SHIFT, effect32.get());
    keys.bind('J', B::FIRST, effect9.get());
    keys.bind('J', B::SHIFT, effect33.get());
    for (const SmartPtr<Effect10>& tunnel : effect10s)
        keys.bind('K', B::FIRST, tunnel.get());
    keys.bind('K', B::SHIFT, effect34.get());
    keys.bind('L', B::FIRST, effect11.get());
    keys.bind('L', B::SHIFT, effect35.get());
    keys.bind('M', B::FIRST, effect12.get());
    keys.bind('M', B::SHIFT, effect36.get());
    keys.bind('N', B::FIRST, effect14.get());
    keys.bind('N', B::SHIFT, effect37.get());
    keys.bind('O', B::FIRST, effect15.get());
    keys.bind('O', B::SHIFT, effect38.get());
    keys.bind('P', B::FIRST, effect16.get());
    keys.bind('P', B::SHIFT, [this](bool down) { glowOn = down; });
    keys.bind('Q', B::FIRST, effect17.get());
    keys.bind('R', B::FIRST, effect18.get());
    keys.bind('S', B::FIRST, effect19.get());
    keys.bind('T', B::FIRST, effect20.get());
    keys.bind('U', B::FIRST, effect21.get());
    // The overlay is hidden while 'V' is held.
    keys.bind('V', B::FIRST, [this](bool down) { effect13->setRunning(!down); });
    keys.bind('W', B::FIRST, effect22.get());
    keys.bind('X', B::FIRST, effect23.get());
    keys.bind('Y', B::FIRST, [this](bool down) {
        effect24->setRunning(down);
        effect24->setSecondPass(ctrlDown);
    });
    // The background is cleared instead of the sky box while 'Z' is held.
    keys.bind('Z', B::FIRST, [this](bool down) { skyOn = !down; });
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
    return (0.2f * float(i) + 1.0f) / 10.0f * 4.0f;
}

Vector TestMode::cubePosition(float a, float b)
{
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
