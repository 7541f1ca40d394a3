#pragma once

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "scene/MeshContainer.h"

#include <cstdint>

// One entry of a lyric-line list: the line's scene (empty for a separator, or when the scene
// could not be loaded), whether the next note restarts its animation, and how it leaves when
// the next line is called (Layers::ExitStyle).
class LayersOneLayer : public Object {
public:
    SmartPtr<MeshContainer> scene;
    bool enabled = false;
    std::int32_t exitStyle = 0;
};
