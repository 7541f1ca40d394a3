#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "scene/passes/ScreenPass.h"
#include "scene/passes/ScreenQuad.h"
#include "production/Layer.h"

class Texture;

// The production's darkening pattern: a grey 0.55 texture whose alpha holds a fixed
// interference pattern growing from the screen centre, multiplied onto the frame five times in
// growing, slightly swaying sizes. The alpha test reveals the pattern as the smoothed value
// rises to 0.5 and takes it away again from the centre outwards from 0.5 to 1. Fed fader 14,
// on from 1e-7.
class Layer5 : public Layer {
public:
    enum { PATTERN_SIZE = 512, COPIES = 5 };

    // The alpha test for a shown value: below 0.5 LESSEQUAL with the reference
    // truncate(shown x 0.5 x 255), from 0.5 GREATER with truncate((shown - 0.5) x 255).
    struct AlphaTest {
        int function;
        int reference;
    };
    static AlphaTest alphaTest(float shown);
    // Entry (x, y) of the pattern in 16.16 fixed point: 65535 x r x Q, r the distance to the
    // middle in picture sides and Q the interference of two waves, in 0..1.
    static int patternAt(int x, int y);
    // World matrix of copy i (0..4) at a time over the view: scale 1 + 0.2 i, then the
    // rotations about x by 0.4 sin(t + i / 3) and about y by 0.4 cos(t + i / 3), then the view.
    static Matrix copyMatrix(int copy, float time, const Matrix& view);

    explicit Layer5(MainPart* owner);
    ~Layer5() override;

    // The two-sided square of +-0.7, the pattern and its texture; time, value and shown 0.
    void init();
    // On from 1e-7 (through setActive), then keeps v.
    void setValue(float v) { setValueSwitched(v); }
    // While on: time += dt (the copies sway).
    void update(double dt) override;
    // Every call smooths shown; the frame's pass multiplies the copies in while on.
    void render(EngineObject* requester, int pass) override;

    double getTime() const { return time; }
    const Array<int>& getPattern() const { return pattern; }
    Texture* getPatternTexture() const { return patternTexture.get(); }

private:
    ScreenQuad quad;
    SmartPtr<Texture> patternTexture;
    double time = 0.0;
    int patternWidth = 0;
    int patternHeight = 0;
    Array<int> pattern;
    ScreenPass screen;
};
