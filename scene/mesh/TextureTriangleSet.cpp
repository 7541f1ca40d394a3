/*
 * Holds one layer's texture triangles and the base that getTriangle adds to its index. Only the
 * list reaches the file.
 */
#include "scene/mesh/TextureTriangleSet.h"

#include "scene/mesh/RecordIO.h"

void TextureTriangleSet::addTriangles(int n, bool mark)
{
    // Example: with 10 triangles, addTriangles(4, true) sets base to 10 and the size to 14, so
    // getTriangle(0) is triangle 10.
    if (mark)
        base = triangles.getSize();
    if (n > 0)
        triangles.setSize(triangles.getSize() + n);
}

void TextureTriangleSet::setCount(int n)
{
    triangles.setSize(0);
    base = 0;
    triangles.setSize(n);
}

void TextureTriangleSet::serialize(wFile* file) { recordIO::writeList(file, triangles); }

void TextureTriangleSet::import(wFile* file)
{
    // Import leaves the base as it was.
    recordIO::readList(file, triangles, TextureTriangle::RECORD_SIZE, "TextureTriangleSet::import");
}
