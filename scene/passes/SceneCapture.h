#pragma once

#include "core/SmartPtr.h"

class EngineObject;
class RenderTarget;
class Renderer;

// Has the running main part draw the scene for a pass into a target, as the glows do for
// their sources: keeps the renderer's current target, binds `into` and restarts the scene (so
// deferred primitives still pending land in `into`), renders the main part with the requester
// and pass, and restarts the scene again (the pass's own deferred primitives land in `into`;
// every state is back at its default). `into` is not cleared: what draws in the pass decides
// its content. Without a running main part only the restarts happen.
class SceneCapture {
public:
    // Returns the kept target, for binding back.
    static SmartPtr<RenderTarget> capture(Renderer* renderer, RenderTarget* into, EngineObject* requester, int pass);
};
