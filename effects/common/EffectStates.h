#pragma once

class Renderer;

// State requests many effects make in the same order: switching to additive drawing, and
// putting back what every effect leaves after drawing.
class EffectStates {
public:
    // ALPHABLENDENABLE on, SRCBLEND and DESTBLEND ONE, BLENDOP ADD, ZWRITEENABLE off, and
    // defer mode 0 (blended triangles drawn at once).
    static void additive(Renderer* renderer);
    // BLENDOP ADD, ZWRITEENABLE on, ALPHABLENDENABLE off, defer mode 1; first CULLMODE CCW
    // when cull is set.
    static void putBack(Renderer* renderer, bool cull);
};
