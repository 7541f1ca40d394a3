// The mesh record: name, user value, the counted lists of positions, normals, colours,
// triangles, texture sets, materials and blend weights, the bounding box, two flags, the
// skinning lists and the skin matrix. Little-endian, no padding.

#include "scene/mesh/Mesh.h"

#include "core/Debug.h"
#include "core/wFile.h"
#include "scene/mesh/RecordIO.h"

namespace {

// Writes and reads a mesh as one flat record. serialize emits the fields in a fixed order, and
// importRecord must read them back in exactly that order, because nothing in the stream marks
// where one field ends. Each counted list is read through recordIO, which checks its count against
// the bytes left using a smallest element size; these constants give that size for vector, colour
// and matrix elements. import wraps importRecord and, on any failure, resets the mesh to defaults
// so no half-read state survives.
constexpr int kVectorRecord = 12;
constexpr int kColorRecord = 16;
constexpr int kMatrixRecord = 64;

// A counted list of shared texture sets: every element is a new object.
template <class Set>
void writeSets(wFile* file, Array<SmartPtr<Set>>& sets)
{
    // The count is written even for an empty list so the reader always finds one. A null entry is
    // written as a default-constructed set, so the count always matches the number of records that
    // follow.
    recordIO::writeInt(file, sets.getSize());
    for (SmartPtr<Set>& set : sets) {
        if (set) {
            set->serialize(file);
        } else {
            Set empty;
            empty.serialize(file);
        }
    }
}

// Reads what writeSets wrote. The list is emptied first, so a count rejected by readCount returns
// false with no stale sets. A damaged element stops the loop, leaving the list at full size with
// the later entries not yet filled.
template <class Set>
bool readSets(wFile* file, Array<SmartPtr<Set>>& sets, int minRecord, const char* where)
{
    sets.setSize(0);
    const int n = recordIO::readCount(file, minRecord, where);
    if (n < 0)
        return false;
    sets.setSize(n);
    for (int i = 0; i < n; ++i) {
        sets[i] = new Set();
        // Checked right after each element, so a damaged stream stops before more objects are
        // built from it.
        sets[i]->import(file);
        if (file->isDamaged())
            return false;
    }
    return true;
}

} // namespace

// The field order here is the file format: importRecord reads the same sequence, and any change
// must be made in both.
void Mesh::serialize(wFile* file)
{
    name.serialize(file);
    recordIO::writeInt(file, userValue);
    recordIO::writeList(file, vertices);
    recordIO::writeList(file, normals);
    recordIO::writeList(file, colors);
    recordIO::writeList(file, triangles);
    writeSets(file, textureTriangleSets);
    writeSets(file, textureVertexSets);
    recordIO::writeList(file, materials);
    recordIO::writeList(file, blendWeights);
    boundingBox.serialize(file);
    recordIO::writeFlag(file, wingedEdgesStale);
    recordIO::writeFlag(file, needsBoneWeights);
    recordIO::writeList(file, boneWeights);
    recordIO::writeList(file, bindVertices);
    recordIO::writeList(file, boneBindMatrices);
    skinMatrix.serialize(file);
}

void Mesh::import(wFile* file)
{
    // importRecord stops at the first list whose count fails, but the plain fields it reads (name,
    // value, box, flags, skin matrix) report nothing, so the damage flag is checked afterwards as
    // well.
    if (!importRecord(file) || file->isDamaged()) {
        // Half a mesh would break the invariants the display and the geometry rely on.
        debugLine("Mesh::import", String("damaged record:[") + name + "]");
        clearData();
        boneWeights.clear();
        bindVertices.clear();
        boneBindMatrices.clear();
        boundingBox = BoundingBox();
        skinMatrix.setIdentity();
        name = "";
        userValue = 0;
        // Both flags are set so that winged edges and bone weights are rebuilt rather than taken
        // from the failed record.
        wingedEdgesStale = true;
        needsBoneWeights = true;
    }
    // Set on every import, good or failed, because the positions have been replaced either way.
    faceNormalsStale = true;
}

bool Mesh::importRecord(wFile* file)
{
    name.import(file);
    userValue = recordIO::readInt(file);
    if (!recordIO::readList(file, vertices, kVectorRecord, "Mesh::import") ||
        !recordIO::readList(file, normals, kVectorRecord, "Mesh::import") ||
        !recordIO::readList(file, colors, kColorRecord, "Mesh::import") ||
        !recordIO::readList(file, triangles, Triangle::RECORD_SIZE, "Mesh::import") ||
        !readSets(file, textureTriangleSets, 4, "Mesh::import") ||
        !readSets(file, textureVertexSets, 8, "Mesh::import") ||
        !recordIO::readList(file, materials, Material::MIN_RECORD_SIZE, "Mesh::import") ||
        !recordIO::readList(file, blendWeights, BoneWeight::MIN_RECORD_SIZE, "Mesh::import"))
        return false;
    // The box is taken from the file as stored, not recomputed from the vertices just read.
    boundingBox.import(file);
    wingedEdgesStale = recordIO::readFlag(file);
    needsBoneWeights = recordIO::readFlag(file);
    if (!recordIO::readList(file, boneWeights, BoneWeight::MIN_RECORD_SIZE, "Mesh::import") ||
        !recordIO::readList(file, bindVertices, kVectorRecord, "Mesh::import") ||
        !recordIO::readList(file, boneBindMatrices, kMatrixRecord, "Mesh::import"))
        return false;
    skinMatrix.import(file);
    return true;
}
