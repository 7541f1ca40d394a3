/*
 * Holds the pair of targets a post effect redraws. They come from the owner, or are made for
 * whichever field is still null. Made targets are cleared while the caller's bound target is kept.
 */
#include "effects/common/TargetPairEffect.h"

#include "render/EngineContext.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"

TargetPairEffect::TargetPairEffect(Renderer* owner) : PostEffect(owner), screen(owner) {}

TargetPairEffect::~TargetPairEffect() = default;

void TargetPairEffect::setTargets(const SmartPtr<RenderTarget>& first, const SmartPtr<RenderTarget>& second)
{
    firstTarget = first;
    secondTarget = second;
}

void TargetPairEffect::createMissingTargets()
{
    // At most two targets can be made, one for each null field.
    RenderTarget* made[2] = {nullptr, nullptr};
    int count = 0;
    for (SmartPtr<RenderTarget>* target : {&firstTarget, &secondTarget}) {
        if (*target)
            continue;
        *target = renderer->createRenderTarget();
        (*target)->create(TARGET_SIZE, TARGET_SIZE);
        made[count++] = target->get();
    }
    // Nothing was made, so the bound target is left as it is, with no rebind.
    if (count == 0)
        return;
    // Read before any new target is bound, so it can be bound again once the clears are done.
    SmartPtr<RenderTarget> kept = renderer->getTarget();
    for (int i = 0; i < count; ++i) {
        renderer->setTarget(made[i]);
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
    }
    renderer->setTarget(kept.get());
}
