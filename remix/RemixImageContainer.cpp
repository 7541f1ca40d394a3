/*
 * Destroys an image layer, letting the followed object go before emptying the pictures.
 */
#include "remix/RemixImageContainer.h"

RemixImageContainer::~RemixImageContainer()
{
    trackedObject.release();
    images.clear();
}
