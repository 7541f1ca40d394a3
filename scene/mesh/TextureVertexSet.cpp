/*
 * Holds one layer's texture vertices, their coordinate count and the base that getVertex adds to
 * its index. The list and the coordinate count are written; the base is not.
 */
#include "scene/mesh/TextureVertexSet.h"

#include "scene/mesh/RecordIO.h"

void TextureVertexSet::addVertices(int n, bool mark, int coordinates)
{
    if (mark)
        base = vertices.getSize();
    if (n > 0)
        vertices.setSize(vertices.getSize() + n);
    // This is set even when mark is false, so the latest call's count wins.
    coordinateCount = coordinates;
}

void TextureVertexSet::setCount(int n, int coordinates)
{
    vertices.setSize(0);
    coordinateCount = coordinates;
    base = 0;
    vertices.setSize(n);
}

void TextureVertexSet::serialize(wFile* file)
{
    recordIO::writeList(file, vertices);
    recordIO::writeInt(file, coordinateCount);
}

void TextureVertexSet::import(wFile* file)
{
    // The count follows the list in the record, so it is read only after a whole list. On damage
    // it keeps its previous value.
    if (recordIO::readList(file, vertices, TextureVertex::RECORD_SIZE, "TextureVertexSet::import"))
        coordinateCount = recordIO::readInt(file);
}
