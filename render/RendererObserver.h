#pragma once

#include "render/RendererRequest.h"

// Told of every request callers make of a Renderer (Renderer::setObserver). Tests record the
// protocol of effects with it on the real renderer; the engine itself sets none.
class RendererObserver {
public:
    virtual ~RendererObserver() = default;
    virtual void onRequest(const RendererRequest& request) = 0;
};
