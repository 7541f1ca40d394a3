#pragma once

#include "scene/passes/ScreenPass.h"

class Mesh;
class Renderer;
class Texture;

// Draws a mesh laid out in view space (x and y within +-0.5, z inside 1..1000) over the whole
// bound target and adds it to the picture: world 0 becomes the camera matrix, which the view
// undoes, under the screen frustum, so where it lands does not depend on the camera.
class ScreenOverlay {
public:
    explicit ScreenOverlay(Renderer* renderer) : renderer(renderer), screen(renderer) {}

    // LIGHTING off; world 0 at the camera; the frustum kept, the screen frustum set; ONE + ONE
    // blending, no depth writes, drawn at once (defer mode 0); the texture on stage 0, wrapped
    // both ways. When dirty, clears it and refills the display's colours, texture coordinates
    // and positions. Draws, then puts the frustum back and leaves ZWRITEENABLE TRUE, ZFUNC
    // LESSEQUAL, ALPHABLENDENABLE FALSE and defer mode 1; world 0 stays at the camera.
    void drawAdded(Mesh& mesh, Texture* texture, bool& dirty);

private:
    Renderer* renderer;
    ScreenPass screen;
};
