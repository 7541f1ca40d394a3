#pragma once

#include "tools/datagen/VrmlWriter.h"

// A box from lo to hi in file units: eight corners, two triangles a side wound
// counter-clockwise seen from outside, no texture points or normals.
VrmlMeshDesc vrmlBoxMesh(VrmlVec3 lo, VrmlVec3 hi);
