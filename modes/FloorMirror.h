#pragma once

#include "core/SmartPtr.h"

class Effect6;
class Renderer;

// The viewer modes' planar mirror: the horizontal floor at y = -100 through (0, -100, 0),
// (1, -100, 0) and (0, -100, 1), its square moved there; built stopped.
SmartPtr<Effect6> makeFloorMirror(Renderer* renderer);
