#pragma once

#include "core/SmartPtr.h"
#include "effects/common/PostEffect.h"
#include "scene/passes/ScreenPass.h"
#include "scene/passes/ScreenQuad.h"

class RenderTarget;

// Smears the finished frame outward from a movable centre: copies the bound target into a
// texture and adds it back `copies` times, each copy zoomed in a little more, shifted further
// toward the centre offset and fainter. Driven by the fader array: fader 10 the zoom, fader 11
// the strength (on above 1e-7), faders 12 and 13 the centre. A fader the array does not hold
// reads 0, which keeps the effect off.
class RadialBlur : public PostEffect {
public:
    // What one copy draws.
    struct Copy {
        float grey;       // the quad's colour (grey, grey, grey, 1)
        float u0, v0;     // texture window: corners (u0, v0), (u1, v0), (u1, v1), (u0, v1)
        float u1, v1;
    };
    // The four controller values.
    struct Faders {
        float zoom;     // fader 10
        float strength; // fader 11
        float centreX;  // fader 12
        float centreY;  // fader 13
    };

    explicit RadialBlur(Renderer* renderer);
    ~RadialBlur() override;

    // Builds the quad (replacing an earlier one); copies as given, zoomBase = zoomExtra = 0.
    void init(int copies);
    // Odd passes, while fader 11 is above 1e-7.
    void render(EngineObject* requester, int pass) override;

    static Faders readFaders();
    static bool isOn(const Faders& faders) { return faders.strength > 1e-7f; }
    // Copy i of the current settings; also writes centerX and centerY.
    Copy copy(int i, const Faders& faders);

    int copies = 0;
    float zoomBase = 0.0f;
    float zoomExtra = 0.0f;
    float centerX = 0.0f;
    float centerY = 0.0f;

private:
    ScreenQuad quad;
    ScreenPass screen;
    // The frame's copy, left bound to stage 0 after the draw.
    SmartPtr<RenderTarget> frame;
};
