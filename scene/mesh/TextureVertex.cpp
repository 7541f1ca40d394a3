/*
 * All four coordinates are written and read whatever the layer's coordinate count, so each record
 * is 16 bytes.
 */
#include "scene/mesh/TextureVertex.h"

#include "scene/mesh/RecordIO.h"

void TextureVertex::serialize(wFile* file)
{
    for (float c : coords)
        recordIO::writeFloat(file, c);
}

void TextureVertex::import(wFile* file)
{
    for (float& c : coords)
        c = recordIO::readFloat(file);
}
