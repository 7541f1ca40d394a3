#pragma once

#include "core/SmartPtr.h"
#include "core/String.h"
#include "modes/ViewerMainPart.h"

class Effect13;
class SkyBox;
class Effect40;

// Mode 7: the tunnel grid in front of the sky box, looked at with the mouse camera from
// distance x 100 around the origin (the right drag turns nothing here), timed by the mode's
// own clock, with three overlay lines in every pass. No keys; the sky box does the clearing.
class Demo3 : public ViewerMainPart {
public:
    explicit Demo3(Renderer* renderer);
    ~Demo3() override;

    // Under the loading screen.
    void init() override;
    // One empty frame, then the loading screen goes.
    void precache() override;
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    // The overlay's third line: "Time:" and the clock as a float.
    static String timeLine(double sceneTime);

    // Camera units per unit of the camera's distance.
    static constexpr float kReach = 100.0f;

    Effect13* getText() const { return text.get(); }
    Effect40* getTunnel() const { return tunnel.get(); }

private:
    SmartPtr<SkyBox> skyBox;
    SmartPtr<Effect13> text;
    SmartPtr<Effect40> tunnel;
};
