#include "remix/RemixImageContainer.h"

#include "core/Vector.h"

namespace {

constexpr float kOffScreen = -1000.0f;

} // namespace

RemixImageContainer::~RemixImageContainer()
{
    trackedObject.release();
    images.clear();
}

void RemixImageContainer::followObject(const Matrix& viewProjection)
{
    if (!trackedObject) {
        objectX = objectY = objectWidth = objectHeight = 0.0f;
        return;
    }
    Vector origin(0.0f, 0.0f, 0.0f);
    origin.transformCoord(trackedObject->getWorldMatrix() * viewProjection);
    const Vector scale = trackedObject->getScale();
    placeByObject(origin.x, origin.y, (scale.x + scale.y + scale.z) / 3.0f);
}

void RemixImageContainer::placeByObject(float projectedX, float projectedY, float meanScale)
{
    if (meanScale < 1.0f) {
        objectX = objectY = kOffScreen;
        objectWidth = objectHeight = 0.0f;
        return;
    }
    objectX = projectedX * 0.5f + 0.5f;
    objectY = 0.5f - projectedY * 0.5f;
    objectWidth = objectHeight = meanScale - 1.0f;
}
