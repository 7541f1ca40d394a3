#pragma once

#include "render/Renderer.h"

// A Renderer on a headless device of the offscreen GL context, owned for a benchmark's run
// (tests use RenderFixture). The view port covers the whole back buffer.
class HeadlessRenderer {
public:
    HeadlessRenderer() = default;
    ~HeadlessRenderer();
    HeadlessRenderer(const HeadlessRenderer&) = delete;
    HeadlessRenderer& operator=(const HeadlessRenderer&) = delete;

    // False when there is no GL context or the device could not be made.
    bool create(int width, int height, bool stencil = false);
    Renderer* get() const { return renderer; }

private:
    Renderer* renderer = nullptr;
};
