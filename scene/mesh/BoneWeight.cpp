/*
 * Writes and reads one vertex's weights: the counted list first, then the remainder id, which is
 * read only when the list came through.
 */
#include "scene/mesh/BoneWeight.h"

#include "scene/mesh/RecordIO.h"

void BoneWeight::serialize(wFile* file)
{
    recordIO::writeList(file, weights);
    recordIO::writeInt(file, remainderBoneId);
}

void BoneWeight::import(wFile* file)
{
    if (recordIO::readList(file, weights, OneWeightWithBoneId::RECORD_SIZE, "BoneWeight::import"))
        remainderBoneId = recordIO::readInt(file);
}
