#pragma once

// Why the scene is being drawn: the pass value handed down with every render. Single bits, so
// an object tests a pass by equality or by its bit.
enum RenderPass {
    PASS_FRAME = 1,  // the visible frame (the application frame, requester null)
    PASS_WATER = 2,  // the scene for a water surface's own target
    PASS_GLOW = 4,   // the glow sources, drawn into a glow's small target
    PASS_MIRROR = 8, // the scene seen in a planar mirror
    PASS_LAYER = 16, // the scene into an image layer's target for fading
    PASS_SHADOW = 32 // the shadow map's depth and shadowed steps
};

// Every pass value, lowest first.
constexpr int kRenderPasses[] = {PASS_FRAME, PASS_WATER, PASS_GLOW, PASS_MIRROR, PASS_LAYER, PASS_SHADOW};
