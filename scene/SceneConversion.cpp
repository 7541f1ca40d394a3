/*
 * Holds the one conversion matrix and hands it out by reference, so every caller reads the same
 * instance.
 */
#include "scene/SceneConversion.h"

Matrix sceneConversionMatrix(0.1f, 0.0f, 0.0f, 0.0f, //
                             0.0f, 0.1f, 0.0f, 0.0f, //
                             0.0f, 0.0f, -0.1f, 0.0f, //
                             0.0f, 0.0f, 0.0f, 1.0f);

const Matrix& getSceneConversionMatrix()
{
    return sceneConversionMatrix;
}
