/*
 * Writes and reads one bone weight as a float weight, then an int32 bone id.
 */
#include "scene/mesh/OneWeightWithBoneId.h"

#include "scene/mesh/RecordIO.h"

void OneWeightWithBoneId::serialize(wFile* file)
{
    recordIO::writeFloat(file, weight);
    recordIO::writeInt(file, boneId);
}

void OneWeightWithBoneId::import(wFile* file)
{
    weight = recordIO::readFloat(file);
    boneId = recordIO::readInt(file);
}
