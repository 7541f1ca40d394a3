#pragma once

#include "core/Matrix.h"

namespace platform {
class Device;
}

// Whether geometry drawn now can change a pixel, from the device's transforms and states as
// the next draw uses them: read once, then asked for any number of boxes around vertices. A
// box that lies wholly outside the clip volume (ClipVolume) has nothing to rasterise; one
// drawn additively, without depth, stencil or a kept alpha, that lies wholly past the end of
// a linear fog whose colour is black adds zero everywhere.
class DrawVisibility {
public:
    // Reads the device; with no device, or transforms it does not report, every box shows.
    explicit DrawVisibility(platform::Device* device);

    bool shows(const float low[3], const float high[3]) const;

private:
    bool fogHides(const float low[3], const float high[3]) const;

    bool known = false;
    Matrix toClip;
    Matrix toCamera;
    float margin = 0.0f;
    // The depth past which the fog hides an additive draw, when it can.
    bool fogCanHide = false;
    double fogPast = 0.0;
};
