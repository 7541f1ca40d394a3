#pragma once

#include "render/EngineObject.h"
#include "render/RenderPass.h"

class Renderer;

// Base of the numbered effects: the clock, the renderer and the running flag, with the
// default update and setRunning. Construct with the renderer, hold in a SmartPtr, call the
// class's own init once; then update with each frame's step and render for each pass.
//
// The fields are public: owners (the remix mode, the test bench) write them directly.
class Effect : public EngineObject {
public:
    explicit Effect(Renderer* renderer);
    ~Effect() override;

    // While running, time += dt; a negative step (the demo clock went back) lowers it.
    void update(double dt) override;
    // Freezes or resumes the clock; time is kept either way. Rendering goes on unless the
    // effect's own render tests `running`.
    virtual void setRunning(bool value);

    // Seconds of running time; each init sets 0.
    double time = 0.0;
    // Not owned.
    Renderer* renderer;
    bool running = true;
};
