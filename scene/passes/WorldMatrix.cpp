/*
 * Sets an object transform exactly: the global transform is replaced by a default Matrix for the
 * call, then restored.
 */
#include "scene/passes/WorldMatrix.h"

#include "core/Matrix.h"
#include "render/Renderer.h"

void WorldMatrix::setExact(Renderer& renderer, const Matrix& matrix, int index)
{
    const Matrix global = renderer.getGlobalObjectTransform();
    renderer.setGlobalObjectTransform(Matrix());
    renderer.setObjectTransform(matrix, index);
    renderer.setGlobalObjectTransform(global);
}
