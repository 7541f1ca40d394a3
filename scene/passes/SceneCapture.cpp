/*
 * Redirects one render pass of the running main part into a given target and hands back the target
 * that was bound before.
 */
#include "scene/passes/SceneCapture.h"

#include "render/MainPart.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"

SmartPtr<RenderTarget> SceneCapture::capture(Renderer* renderer, RenderTarget* into, EngineObject* requester,
                                             int pass)
{
    SmartPtr<RenderTarget> kept = renderer->getTarget();
    renderer->setTarget(into);
    renderer->endScene();
    renderer->beginScene();
    if (MainPart* main = MainPart::getCurrent())
        main->render(requester, pass);
    renderer->endScene();
    renderer->beginScene();
    // The renderer is still drawing into `into`; the caller must bind the returned target again
    // itself.
    return kept;
}
