#pragma once

#include "core/String.h"

class Effect13;
class Renderer;

// The viewer modes' statistics overlay: white lines of text down the top left corner, one
// Effect13::drawText each, line n at y = 0.03 n, 0.03 of the screen high. A number follows
// its label without a space (an int as digits, a float in String's float form). The owner
// clears the text once before a frame's lines and renders it once after them.
class OverlayLines {
public:
    static constexpr float kLineHeight = 0.03f;

    static void draw(Effect13& text, int line, const String& content);

    // "TriangleCount:" and the triangles drawn so far in this frame.
    static String triangleCount();
    // "FPS:" and the frame rate the application last measured.
    static String framesPerSecond();
    // "CameraPosition:x,y,z": the translation row of the renderer's camera.
    static String cameraPosition(Renderer* renderer);
    // "ShadowTriangleCount:" and the stencil shadows' triangles of their last pass (0 without
    // stencil shadows).
    static String shadowTriangleCount();
};
