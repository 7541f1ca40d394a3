#pragma once

// TestMode: the effect test bench. Sections of the class live in separate files by theme:
//   TestMode.cpp        construction, init (every effect built and stopped), update, the keys
//   TestModeRender.cpp  the frame: camera, background, every effect in its order, overlay

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "modes/BenchKeyTable.h"
#include "modes/ViewerMainPart.h"

#include <vector>

class AmbientLight;
class DirectionalLight;
class Effect;
class Effect1;
class Effect2;
class Effect3;
class Effect4;
class Effect5;
class Effect6;
class Effect7;
class Effect8;
class Effect9;
class Effect10;
class Effect11;
class Effect12;
class Effect13;
class Effect14;
class Effect15;
class Effect16;
class Effect17;
class Effect18;
class Effect19;
class Effect20;
class Effect21;
class Effect22;
class Effect23;
class Effect24;
class Effect25;
class Effect26;
class Effect26Object;
class Effect27;
class Effect28;
class Effect29;
class Effect30;
class Effect31;
class Effect32;
class Effect33;
class Effect34;
class Effect35;
class Effect36;
class Effect37;
class Effect38;
class Glow;
class SkyBox;

// Mode 5: one of every effect, all built and stopped but the overlay text; holding a letter
// key runs and draws the effect of its row (Shift selects the second bank, see bindKeys).
// The camera orbits the origin from 10 x distance away (the right drag holds the angles),
// the background is the sky box, or cleared while 'Z' is held, and four overlay lines show
// the frame's statistics.
class TestMode : public ViewerMainPart {
public:
    static constexpr int kShiftKey = 16;
    static constexpr int kCtrlKey = 17;
    static constexpr int kPointerCount = 4;
    static constexpr int kTunnelCount = 10;
    static constexpr int kCubeCount = 600;
    // Camera units per unit of the camera's distance.
    static constexpr float kReach = 10.0f;

    explicit TestMode(Renderer* renderer);
    ~TestMode() override;

    // Under the loading screen, which it ends.
    void init() override;
    // The clock, then every effect in member order (a stopped one keeps its time).
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;
    void onKey(int virtualKey, bool released) override;

    // --- The frame's motion, plain functions of the bench's clock t (seconds) ---
    // Tunnel i of n: the scale (s, s, 1), s = 0.5 + 0.009 i n, then rotationZ((i / n + 1) t / 3).
    static Matrix tunnelMatrix(int i, int n, float t);
    // Tunnel i's texture scroll: (0.2 i + 1) / 10 x 4.
    static float tunnelScroll(int i);
    // Cube k of the cube set on the sphere of radius 500, from its two angles.
    static Vector cubePosition(float a, float b);
    // The flying object's placement: Rx x Ry x Rz x T, with Rx = rotationX(pi sin(pi t / 7.5)),
    // Ry = rotationY(pi cos(2 pi t / (3.21 x 7.5))), Rz = rotationZ(2 pi t / (5.67 x 4.5)) and T
    // the translation to (100 sin(pi t / 14), 100 cos(pi t / 13.7), 100 sin(pi t / 12.3)).
    static Matrix flyingObjectTransform(float t);

    // Every effect in member order (the order update takes them in).
    const std::vector<Effect*>& getEffects() const { return effects; }
    const BenchKeyTable& getKeys() const { return keys; }
    Effect13* getText() const { return effect13.get(); }
    Effect24* getSpikeStar() const { return effect24.get(); }
    bool isSkyOn() const { return skyOn; }

private:
    // The key table: one row per letter, its first and Shift banks.
    void bindKeys();
    void renderTunnels(EngineObject* requester, int pass);
    void lightUp();
    // Each row from the fade-in on is drawn as its owners draw it: lighting off (an effect that
    // lights itself switches it on), with the bench's lights on. The spike tunnel switches every
    // light off whenever it is drawn, running or not, and the rows before left lighting on: an
    // unlit effect drawn after them was a black silhouette.
    void rowLighting();
    void drawRow(Effect& effect, EngineObject* requester, int pass);
    void drawOverlay(EngineObject* requester, int pass);

    SmartPtr<SkyBox> skyBox;
    SmartPtr<Glow> glow;
    SmartPtr<AmbientLight> ambientLight;
    SmartPtr<Effect1> effect1;
    SmartPtr<Effect2> effect2;
    SmartPtr<Effect3> effect3;
    Array<SmartPtr<Effect4>> effect4s;
    SmartPtr<Effect5> effect5;
    SmartPtr<Effect6> effect6;
    SmartPtr<Effect7> effect7;
    SmartPtr<Effect8> effect8;
    SmartPtr<Effect9> effect9;
    Array<SmartPtr<Effect10>> effect10s;
    SmartPtr<Effect11> effect11;
    SmartPtr<Effect12> effect12;
    SmartPtr<Effect13> effect13;
    SmartPtr<Effect14> effect14;
    SmartPtr<Effect15> effect15;
    SmartPtr<Effect16> effect16;
    SmartPtr<Effect17> effect17;
    SmartPtr<Effect18> effect18;
    SmartPtr<Effect19> effect19;
    SmartPtr<Effect20> effect20;
    SmartPtr<Effect21> effect21;
    SmartPtr<Effect22> effect22;
    SmartPtr<Effect23> effect23;
    SmartPtr<Effect24> effect24;
    SmartPtr<Effect25> effect25;
    SmartPtr<Effect26> effect26;
    SmartPtr<Effect26Object> effect26Object;
    SmartPtr<Effect27> effect27;
    SmartPtr<Effect28> effect28;
    SmartPtr<Effect29> effect29;
    SmartPtr<Effect30> effect30;
    SmartPtr<Effect31> effect31;
    SmartPtr<Effect32> effect32;
    SmartPtr<Effect33> effect33;
    SmartPtr<Effect34> effect34;
    SmartPtr<Effect35> effect35;
    SmartPtr<Effect36> effect36;
    SmartPtr<Effect37> effect37;
    SmartPtr<Effect38> effect38;
    Array<SmartPtr<DirectionalLight>> lights;
    SmartPtr<DirectionalLight> mainLight;

    std::vector<Effect*> effects;
    BenchKeyTable keys;
    bool skyOn = false;
    bool shiftDown = false;
    bool ctrlDown = false;
};
