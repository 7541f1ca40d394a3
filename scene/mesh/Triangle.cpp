/*
 * Rebases a triangle's build-time indices and writes or reads its 13-int32 record. The derived
 * face normal appears in neither.
 */
#include "scene/mesh/Triangle.h"

#include "scene/mesh/Mesh.h"
#include "scene/mesh/RecordIO.h"

namespace {
// NO_ENTRY passes through so a triangle without normals or colours stays marked. With base 5,
// index 2 becomes 7 and -1 stays -1.
std::int32_t offset(std::int32_t index, int base) { return index == Triangle::NO_ENTRY ? index : index + base; }
} // namespace

Triangle& Triangle::addBaseOffsets(const Mesh& mesh)
{
    for (int k = 0; k < 3; ++k) {
        // Vertex indices have no NO_ENTRY form, so they always get the vertex base.
        vertices[k] += mesh.getVertexBase();
        normals[k] = offset(normals[k], mesh.getNormalBase());
        colors[k] = offset(colors[k], mesh.getColorBase());
    }
    return *this;
}

void Triangle::serialize(wFile* file)
{
    for (std::int32_t v : vertices)
        recordIO::writeInt(file, v);
    for (std::int32_t n : normals)
        recordIO::writeInt(file, n);
    for (std::int32_t c : colors)
        recordIO::writeInt(file, c);
    recordIO::writeInt(file, material);
    for (std::int32_t n : neighbours)
        recordIO::writeInt(file, n);
}

void Triangle::import(wFile* file)
{
    // Fields are read in the order serialize writes them. faceNormal is left as it was.
    for (std::int32_t& v : vertices)
        v = recordIO::readInt(file);
    for (std::int32_t& n : normals)
        n = recordIO::readInt(file);
    for (std::int32_t& c : colors)
        c = recordIO::readInt(file);
    material = recordIO::readInt(file);
    for (std::int32_t& n : neighbours)
        n = recordIO::readInt(file);
}
