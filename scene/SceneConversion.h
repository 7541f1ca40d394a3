#pragma once

#include "core/Matrix.h"

// The program-wide matrix that takes VRML space into the engine's: one file unit becomes
// 0.1 engine units and z changes sign (diagonal 0.1, 0.1, -0.1, 1). Built with the other
// globals before the entry point; the VRML builder converts every position with it.
extern Matrix sceneConversionMatrix;

const Matrix& getSceneConversionMatrix();
