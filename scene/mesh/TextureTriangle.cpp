/*
 * Holds one layer's texture indices for a triangle, stored as three int32. addBaseOffset turns
 * indices written at build time into absolute ones.
 */
#include "scene/mesh/TextureTriangle.h"

#include "scene/mesh/Mesh.h"
#include "scene/mesh/RecordIO.h"

TextureTriangle& TextureTriangle::addBaseOffset(const Mesh& mesh, int layer)
{
    // Example: with base 8, local indices (0, 1, 2) become (8, 9, 10).
    const int base = mesh.getTextureVertexSet(layer)->base;
    for (std::int32_t& i : indices)
        i += base;
    return *this;
}

void TextureTriangle::serialize(wFile* file)
{
    for (std::int32_t i : indices)
        recordIO::writeInt(file, i);
}

void TextureTriangle::import(wFile* file)
{
    for (std::int32_t& i : indices)
        i = recordIO::readInt(file);
}
