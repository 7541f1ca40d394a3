/*
 * Keeps one process-wide light matrix in a function-local static, read and replaced only through
 * the two accessors.
 */
#include "scene/nodes/SceneLightMatrix.h"

namespace {
Matrix& sceneLightMatrix()
{
    // Default-constructed on first use, even if a getter runs before any setter.
    static Matrix matrix;
    return matrix;
}
} // namespace

const Matrix& getSceneLightMatrix() { return sceneLightMatrix(); }

void setSceneLightMatrix(const Matrix& m) { sceneLightMatrix() = m; }
