#pragma once

// TestMode: the effect test bench. Sections of the class live in separate files by theme:
//   TestModeRows.cpp    the rows: every effect, its key, how it is made and where it is drawn
//   TestMode.cpp        construction, init (the rows made and bound), update, the keys
//   TestModeRender.cpp  the frame: camera, background, the rows stage by stage, overlay

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "modes/BenchKeyTable.h"
#include "modes/BenchRow.h"
#include "modes/ViewerMainPart.h"

#include <vector>

class AmbientLight;
class DirectionalLight;
class Effect13;
class Effect24;
class Glow;
class SkyBox;

// Mode 5: one of every effect, all built and stopped but the overlay text; holding a letter
// key runs and draws the effect of its row (Shift selects the second bank, see rowList).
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
    // The clock, then every effect in the rows' order (a stopped one keeps its time).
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

    // Every effect in the rows' order (the order update takes them in).
    const std::vector<Effect*>& getEffects() const { return effects; }
    // The effects the last frame (pass 1) handed to render, in the order it did.
    const std::vector<Effect*>& getDrawingOrder() const { return drawingOrder; }
    const BenchKeyTable& getKeys() const { return keys; }
    Effect13* getText() const;
    Effect24* getSpikeStar() const;
    bool isSkyOn() const { return skyOn; }

private:
    // The bench's rows in their order (TestModeRows.cpp).
    std::vector<BenchRow> rowList();
    // The first effect of type T in the rows (null when there is none): the effects the
    // frame's own steps draw (the fog, the mirror, the shadow map, the overlay), which are one
    // of their kind on the bench, are held by their rows alone.
    template <typename T>
    T* rowEffect() const
    {
        for (const BenchRow& row : rows)
            for (const SmartPtr<Effect>& effect : row.effects)
                if (T* found = dynamic_cast<T*>(effect.get()))
                    return found;
        return nullptr;
    }
    // The key table: the rows' banks, and the keys that run no effect.
    void bindKeys();
    void lightUp();
    // Each row from the fade-in on is drawn as its owners draw it: lighting off (an effect that
    // lights itself switches it on), with the bench's lights on. The spike tunnel switches every
    // light off whenever it is drawn, running or not, and the rows before left lighting on: an
    // unlit effect drawn after them was a black silhouette.
    void rowLighting();
    // The rows of one stage, in list order.
    void drawStage(BenchRow::Stage stage, EngineObject* requester, int pass);
    // effect.render, noted in the drawing order in pass 1.
    void draw(Effect& effect, EngineObject* requester, int pass);
    void drawOverlay(EngineObject* requester, int pass);

    SmartPtr<SkyBox> skyBox;
    SmartPtr<Glow> glow;
    SmartPtr<AmbientLight> ambientLight;
    std::vector<BenchRow> rows;
    Array<SmartPtr<DirectionalLight>> lights;
    SmartPtr<DirectionalLight> mainLight;

    std::vector<Effect*> effects;
    std::vector<Effect*> drawingOrder;
    BenchKeyTable keys;
    bool skyOn = false;
    bool shiftDown = false;
    bool ctrlDown = false;
};
