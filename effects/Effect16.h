#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"
#include "effects/common/Effect.h"
#include "effects/Effect16PointHolder.h"
#include "scene/passes/ScreenPass.h"

// 100 soft round spots subtracted from the picture, so that the frame darkens in blotches;
// one level makes them appear and grow. Runs only while the level is above 1e-7.
class Effect16 : public Effect {
public:
    enum { SPOT_TEXTURE_SIZE = 256, SPOTS = 100 };

    explicit Effect16(Renderer* renderer);
    ~Effect16() override;

    // time 0; one holder with its 256 x 256 spot texture and 100 spots drawn at random.
    void init();
    // Running while newLevel > 1e-7; every spot's half side becomes baseSize + level at the
    // next update.
    void setLevel(float newLevel);

    // While running: time += dt, every spot's size = baseSize + level (marked changed).
    void update(double dt) override;
    // Passes 1 and 16, while running: each holder's shown spots subtracted from the picture,
    // laid out in view space like a screen overlay.
    void render(EngineObject* requester, int pass) override;

    SmartPtr<Effect16PointHolder> addHolder(int textureSize);

    Array<SmartPtr<Effect16PointHolder>> holders;
    float level = 0.0f;

private:
    ScreenPass screen;
};
