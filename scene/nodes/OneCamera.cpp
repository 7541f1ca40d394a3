/*
 * Builds a camera's placement from a position and orientation that may be animated. The getters
 * store the interpolated value back, so the matrix and the record follow the latest evaluation.
 */
#include "scene/nodes/OneCamera.h"

#include "scene/nodes/OnePositionInterPolator.h"
#include "scene/nodes/OneRotationInterPolator.h"
#include "scene/mesh/RecordIO.h"

Vector OneCamera::getPosition() { return animated(positionInterPolator, position); }

Quaternion OneCamera::getOrientation() { return animated(orientationInterPolator, orientation); }

void OneCamera::updateMatrix()
{
    cameraMatrix = getOrientation().getMatrix();
    cameraMatrix.setTranslation(getPosition());
}

Matrix OneCamera::getMatrix()
{
    // The matrix is rebuilt on each call, so the stored one matches the last getMatrix or
    // updateMatrix.
    updateMatrix();
    return cameraMatrix;
}

void OneCamera::serialize(wFile* file)
{
    name.serialize(file);
    // The cached matrix goes out as last computed. The interpolator pointers are not written, so
    // an imported camera is static until they are set again.
    cameraMatrix.serialize(file);
    position.serialize(file);
    orientation.serialize(file);
    recordIO::writeFloat(file, fieldOfView);
}

void OneCamera::import(wFile* file)
{
    name.import(file);
    cameraMatrix.import(file);
    position.import(file);
    orientation.import(file);
    fieldOfView = recordIO::readFloat(file);
}
