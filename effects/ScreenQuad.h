#pragma once

// Moved below the effects: the renderer's own screen passes (shadows, the image process) share it.
#include "scene/ScreenQuad.h"
