#pragma once

#include "render/EngineObject.h"
#include "render/RenderPass.h"

class Renderer;

// Base of the full-screen post effects (the glow family, the radial blur): they keep no clock
// and cannot be stopped, so update does nothing and there is no setRunning.
class PostEffect : public EngineObject {
public:
    explicit PostEffect(Renderer* renderer);
    ~PostEffect() override;

    void update(double dt) override;

    Renderer* getRenderer() const { return renderer; }

protected:
    // Not owned.
    Renderer* renderer;
};
