#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "render/Texture.h"
#include "scene/nodes/OneMesh.h"

#include <cstdint>

// One image layer of the remix: its pictures (one shown at a time), switches, placement,
// colour, alpha test, sideways blur, jitter and the scene object it may follow. The loader
// word "loadImages" makes it; commands change it; the remix frame draws it.
class RemixImageContainer : public Object {
public:
    RemixImageContainer() = default;
    // Lets the followed object go first, then the pictures.
    ~RemixImageContainer() override;

    Array<SmartPtr<Texture>> images;
    // Index into images of the picture drawn.
    std::int32_t imageNr = 0;
    // 0 alpha blend, 1 additive, 2 multiply; other values draw nothing.
    std::int32_t technique = 0;
    bool enabled = false;
    float alpha = 1.0f;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    // Drawn after the scenes instead of before them.
    bool inFront = false;
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    bool alphaCompare = false;
    // 0..255.
    std::int32_t alphaReference = 0;
    // n > 0: drawn 2n times at sideways steps -n .. n - 1.
    std::int32_t xBlurCount = 0;
    float xBlurMin = 0.0f;
    float xBlurMax = 0.0f;
    // An in-front layer is drawn once more before the glow.
    bool beforeGlow = false;
    float jitterX = 0.0f;
    float jitterY = 0.0f;
    bool jitter = false;
    SmartPtr<OneMesh> trackedObject;
    // Where the followed object stands on screen, written by the frame.
    float objectX = 0.0f;
    float objectY = 0.0f;
    float objectWidth = 0.0f;
    float objectHeight = 0.0f;
};
