#pragma once

#include "core/Matrix.h"

// The program-wide matrix that scene lights apply to their positions and directions after
// their parent node's: identity, except while a scene re-applies its lights with the
// transform it is drawn with. Main thread only.
const Matrix& getSceneLightMatrix();
void setSceneLightMatrix(const Matrix& m);
