#pragma once

// What the files the Renderer is spread over share (see Renderer.h). Not for other users.

#include "render/Renderer.h"

#include <cstdint>

struct Renderer::QuietRequests {
    explicit QuietRequests(Renderer& owner) : renderer(owner) { ++renderer.quietDepth; }
    ~QuietRequests() { --renderer.quietDepth; }
    QuietRequests(const QuietRequests&) = delete;
    QuietRequests& operator=(const QuietRequests&) = delete;
    Renderer& renderer;
};

namespace rendererInternal {

// A state value not set yet.
constexpr uint32_t kUnknown = 0xFFFFFFFFu;

// A mirrored view turns the winding round: clockwise culling becomes counter-clockwise.
inline uint32_t mirroredCull(uint32_t cull)
{
    if (cull == CULL_CW)
        return CULL_CCW;
    if (cull == CULL_CCW)
        return CULL_CW;
    return cull;
}

// Keeps the window's style and place for the way back, then makes it an exclusive full-screen popup.
void enterFullScreenWindow(const WindowDesc& wd);

} // namespace rendererInternal
