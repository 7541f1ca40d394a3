/*
 * Import reads the fields back in exactly the order serialize writes them, so the two must change
 * together.
 */
#include "scene/mesh/BoundingBox.h"

#include "scene/mesh/RecordIO.h"

void BoundingBox::serialize(wFile* file)
{
    center.serialize(file);
    recordIO::writeFloat(file, radius);
    min.serialize(file);
    max.serialize(file);
}

void BoundingBox::import(wFile* file)
{
    center.import(file);
    radius = recordIO::readFloat(file);
    min.import(file);
    max.import(file);
}
