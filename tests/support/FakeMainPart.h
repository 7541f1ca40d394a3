#pragma once

#include "core/Color.h"
#include "core/SmartPtr.h"
#include "scene/passes/ScreenPass.h"
#include "scene/passes/ScreenQuad.h"
#include "render/MainPart.h"
#include "render/RenderPass.h"

#include <vector>

class Renderer;
class RendererSpy;

// A running main part for effect tests: set as current while it lives (the one it replaced
// comes back after). Every render(requester, pass) it receives is recorded (and noted in the
// spy's timeline as "render <requester> <pass>"), then handed on unchanged, in the order they
// were added, to the markers and effects it holds. update hands the step on to the effects.
class FakeMainPart : public MainPart {
public:
    // A flat quad of one colour over a rectangle of the bound target, drawn in chosen passes.
    struct Marker {
        int passes = PASS_FRAME;                  // drawn when pass & passes
        Color color{1.0f, 1.0f, 1.0f, 1.0f};
        float x0 = 0.0f, y0 = 0.0f, x1 = 1.0f, y1 = 1.0f; // fractions of the target from the top left
        bool additive = false; // ONE + ONE blending, deferred like any blended object; else opaque
    };
    struct Received {
        EngineObject* requester;
        int pass;
        int depth; // 0 for a render from outside, 1 for one asked for during it, ...
    };

    explicit FakeMainPart(Renderer* renderer, RendererSpy* spy = nullptr);
    ~FakeMainPart() override;

    void render(EngineObject* requester, int pass) override;
    void update(double dt) override;
    Renderer* getRenderer() override { return renderer; }

    void add(EngineObject* effect);
    void addMarker(const Marker& marker);
    void clearContents();

    const std::vector<Received>& received() const { return renders; }
    // The renders asked for while another was running.
    std::vector<Received> nested() const;
    void forget() { renders.clear(); }

    // Draws a marker now, as the main part does in its passes; leaves ZWRITEENABLE TRUE,
    // ZFUNC LESSEQUAL, ALPHABLENDENABLE FALSE and defer mode 1, and puts the view, frustum
    // and world 0 back.
    void drawMarker(const Marker& marker);

private:
    struct Item {
        SmartPtr<EngineObject> effect;
        Marker marker;
    };

    Renderer* renderer;
    RendererSpy* spy;
    MainPart* replaced;
    std::vector<Item> items;
    std::vector<Received> renders;
    int depth = 0;
    ScreenQuad quad;
    ScreenPass screen;
};
