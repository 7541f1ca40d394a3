// The scene cache record: the whole scene as it stands, without magic or version, in this
// order: name; timers, position, rotation and morph interpolators, meshes, lights (each after
// its type), cameras, routes, each list counted; the key stores (each after an absent flag);
// mesh parent names, light parent names, the morphs' store indices, the bounding box and the
// mesh draw flags. The file layer packs it.
//
// Reading checks every count against the bytes left and the lists read before it, every light
// type and every store index; a file that fails is rejected whole.

#include "scene/MeshContainer.h"

#include "core/Debug.h"
#include "core/wFile.h"
#include "scene/mesh/RecordIO.h"

#include <cstdint>

namespace {

const char* const kWhere = "MeshContainer::import";

// The smallest record of each kind, which bounds a count by the bytes left.
enum MinimumRecordSize {
    MIN_TIMER = 10,       // name, loop, cycle
    MIN_KEYED = 13,       // name, key count, value count
    MIN_MORPH = 5,        // name
    MIN_MESH = 146,       // three names, matrix, four transform values, tag, four flags and radius
    MIN_LIGHT = 4 + 10,   // type, then name, type and on flag
    MIN_CAMERA = 101,     // name, matrix, position, orientation, field of view
    MIN_ROUTE = 20,       // four names
    MIN_SOURCE_ENTRY = 1, // absent flag
    MIN_NAME = 5,         // length and terminating zero
};

template <class T>
void writeNodes(wFile* file, Array<SmartPtr<T>>& list)
{
    recordIO::writeInt(file, list.getSize());
    for (SmartPtr<T>& node : list)
        node->serialize(file);
}

// n, then n nodes made by make (which may read what it needs first, and gives no node for
// what cannot be right) and read in turn; stops at the first damage.
template <class T, class Make>
bool readNodes(wFile* file, Array<SmartPtr<T>>& list, int minimumSize, Make make)
{
    const int n = recordIO::readCount(file, minimumSize, kWhere);
    if (n < 0)
        return false;
    list.setSize(n);
    for (int i = 0; i < n; ++i) {
        list[i] = make();
        if (!list[i] || file->isDamaged()) {
            file->markDamaged(kWhere);
            return false;
        }
        list[i]->import(file);
        if (file->isDamaged())
            return false;
    }
    return true;
}

template <class T>
bool readNodes(wFile* file, Array<SmartPtr<T>>& list, int minimumSize)
{
    return readNodes(file, list, minimumSize, [] { return SmartPtr<T>(new T()); });
}

// A side list must have one entry per node.
bool expectCount(wFile* file, int count, int expected)
{
    if (!file->isDamaged() && count != expected)
        file->markDamaged(kWhere);
    return !file->isDamaged();
}

} // namespace

void MeshContainer::serialize(wFile* file)
{
    shareCoordSources();
    attachCoordSources();
    name.serialize(file);
    writeNodes(file, nodes.timers);
    writeNodes(file, nodes.positionInterPolators);
    writeNodes(file, nodes.rotationInterPolators);
    writeNodes(file, nodes.coordInterPolators);
    writeNodes(file, nodes.meshes);
    recordIO::writeInt(file, nodes.lights.getSize());
    for (SmartPtr<OneLight>& light : nodes.lights) {
        recordIO::writeInt(file, light->getType());
        light->serialize(file);
    }
    writeNodes(file, nodes.cameras);
    writeNodes(file, nodes.routes);
    recordIO::writeInt(file, nodes.coordSources.getSize());
    for (SmartPtr<OneCoordInterPolatorKeyValueSource>& source : nodes.coordSources) {
        recordIO::writeFlag(file, !source);
        if (source)
            source->serialize(file);
    }
    recordIO::writeList(file, meshParentNames);
    recordIO::writeList(file, lightParentNames);
    nodes.coordSourceIndex.serialize(file);
    boundingBox.serialize(file);
    recordIO::writeInt(file, meshDrawFlags.getSize());
    for (bool draw : meshDrawFlags)
        recordIO::writeFlag(file, draw);
}

void MeshContainer::import(wFile* file) { importChecked(file); }

bool MeshContainer::importChecked(wFile* file)
{
    if (!importUnreported(file)) {
        fatalError(String("MeshContainer::import - damaged scene cache:[") + file->getName() + "]");
        return false;
    }
    return true;
}

bool MeshContainer::importUnreported(wFile* file)
{
    clear();
    if (!file->isOpen() || file->isWriting() || !readRecord(file) || file->isDamaged()) {
        clear();
        return false;
    }
    return true;
}

bool MeshContainer::readRecord(wFile* file)
{
    name.import(file);
    if (file->isDamaged() || !readNodes(file, nodes.timers, MIN_TIMER) ||
        !readNodes(file, nodes.positionInterPolators, MIN_KEYED) ||
        !readNodes(file, nodes.rotationInterPolators, MIN_KEYED) ||
        !readNodes(file, nodes.coordInterPolators, MIN_MORPH) || !readNodes(file, nodes.meshes, MIN_MESH))
        return false;

    Renderer* renderer = nodes.renderer;
    const bool lightsRead = readNodes(file, nodes.lights, MIN_LIGHT, [file, renderer] {
        const std::int32_t type = recordIO::readInt(file);
        SmartPtr<OneLight> light = OneLight::create(type, "none", renderer);
        if (!light && !file->isDamaged())
            debugLine(kWhere, String("unknown light type:") + type);
        return light;
    });
    if (!lightsRead)
        return false;

    if (!readNodes(file, nodes.cameras, MIN_CAMERA) || !readNodes(file, nodes.routes, MIN_ROUTE))
        return false;

    const int sourceCount = recordIO::readCount(file, MIN_SOURCE_ENTRY, kWhere);
    if (sourceCount < 0)
        return false;
    nodes.coordSources.setSize(sourceCount);
    for (int i = 0; i < sourceCount; ++i) {
        if (recordIO::readFlag(file) || file->isDamaged())
            continue; // absent
        nodes.coordSources[i] = new OneCoordInterPolatorKeyValueSource();
        nodes.coordSources[i]->import(file);
        if (file->isDamaged())
            return false;
    }

    if (!recordIO::readList(file, meshParentNames, MIN_NAME, kWhere) ||
        !expectCount(file, meshParentNames.getSize(), nodes.meshes.getSize()) ||
        !recordIO::readList(file, lightParentNames, MIN_NAME, kWhere) ||
        !expectCount(file, lightParentNames.getSize(), nodes.lights.getSize()))
        return false;

    nodes.coordSourceIndex.import(file);
    if (!expectCount(file, nodes.coordSourceIndex.getSize(), nodes.coordInterPolators.getSize()))
        return false;
    for (int index : nodes.coordSourceIndex) {
        if (index < 0 || index >= sourceCount) {
            debugLine(kWhere, String("key store index out of range:") + index);
            file->markDamaged(kWhere);
            return false;
        }
    }

    boundingBox.import(file);
    const int flagCount = recordIO::readCount(file, 1, kWhere);
    if (flagCount < 0 || !expectCount(file, flagCount, nodes.meshes.getSize()))
        return false;
    meshDrawFlags.setSize(flagCount);
    for (int i = 0; i < flagCount; ++i)
        meshDrawFlags[i] = recordIO::readFlag(file);
    shadowCasting = false;
    return !file->isDamaged();
}

void MeshContainer::clear()
{
    nodes.meshes.setSize(0);
    nodes.lights.setSize(0);
    nodes.cameras.setSize(0);
    nodes.positionInterPolators.setSize(0);
    nodes.rotationInterPolators.setSize(0);
    nodes.coordInterPolators.setSize(0);
    nodes.timers.setSize(0);
    nodes.routes.setSize(0);
    nodes.coordSources.setSize(0);
    nodes.coordSourceIndex.setSize(0);
    meshParentNames.setSize(0);
    lightParentNames.setSize(0);
    meshDrawFlags.setSize(0);
    name = "none";
    boundingBox = BoundingBox();
    shadowCasting = false;
}

SmartPtr<MeshContainer> MeshContainer::readCache(Renderer* renderer, const String& fileName)
{
    SmartPtr<MeshContainer> scene = new MeshContainer(renderer);
    wFile file(fileName, false);
    const bool read = scene->importChecked(&file);
    if (file.isOpen())
        file.close();
    return read ? scene : SmartPtr<MeshContainer>();
}

bool MeshContainer::writeCache(const String& fileName)
{
    wFile file(fileName, true);
    if (!file.isOpen())
        return false;
    serialize(&file);
    file.close();
    return true;
}
