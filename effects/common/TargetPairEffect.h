#pragma once

#include "core/SmartPtr.h"
#include "effects/common/PostEffect.h"
#include "scene/passes/ScreenPass.h"

class RenderTarget;

// The frame of the post effects that redraw two targets of their own (the motion blur and the
// strip distorter) instead of capturing the scene: the pair of targets, handed over by the
// owner or made by init at 512 x 512, and the screen projection their draws use.
class TargetPairEffect : public PostEffect {
public:
    enum { TARGET_SIZE = 512 };

    explicit TargetPairEffect(Renderer* renderer);
    ~TargetPairEffect() override;

    // Targets the owner hands over before init, in field order (either may be null; both may be
    // one target). Whatever they hold is how the owner's picture reaches the effect.
    void setTargets(const SmartPtr<RenderTarget>& first, const SmartPtr<RenderTarget>& second);

protected:
    // Each target still null is made at 512 x 512 and cleared (colour and depth, the engine's
    // clear colour and depth 1.0); the bound target stays bound. The owner's are left as they
    // are.
    void createMissingTargets();

    SmartPtr<RenderTarget> firstTarget;
    SmartPtr<RenderTarget> secondTarget;
    ScreenPass screen;
};
