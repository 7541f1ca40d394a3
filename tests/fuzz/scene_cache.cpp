// Fuzzes the scene cache reader: the inflated content of a ".qvn" file (packed here, so the
// fuzzer spends its time on the records, not on the zlib stream). A scene that is read is put
// through what a loaded scene goes through (link, key thinning, timers, updates, lights,
// lookups) and written back; what was written must read back whole, and one more generation
// must come out the same size.
#include "core/wFile.h"
#include "scene/MeshContainer.h"
#include "tests/fuzz/FuzzSetup.h"

#include <cstdlib>
#include <string>

namespace {

void exercise(MeshContainer& scene)
{
    for (int i = 0; i < scene.getPositionInterPolatorCount(); ++i)
        scene.getPositionInterPolator(i)->removeUnusedKeys();
    for (int i = 0; i < scene.getRotationInterPolatorCount(); ++i)
        scene.getRotationInterPolator(i)->removeUnusedKeys();
    scene.link();
    scene.setTimersLoop(true);
    scene.startTimers(1.0);
    for (double t : {0.5, 1.0, 2.25, 9.75})
        scene.update(t);
    scene.setLights(true);
    scene.setShadowCasting(Vector(0, 10, 0), 5.0f, true);
    scene.render(Matrix()); // no renderer: nothing is drawn
    if (scene.getOneMeshCount() > 0)
        scene.getOneMeshByName(scene.getOneMesh(0)->getName());
    scene.prepareShadowInformation();
}

// Reads a cache file; a file this harness wrote must read whole.
SmartPtr<MeshContainer> read(const std::string& path, bool mustReadWhole)
{
    SmartPtr<MeshContainer> scene = new MeshContainer(nullptr);
    wFile in(path.c_str(), false);
    if (!in.isOpen()) {
        if (mustReadWhole)
            std::abort();
        return SmartPtr<MeshContainer>();
    }
    const bool read = scene->importChecked(&in);
    if (mustReadWhole && (!read || in.bytesLeft() != 0))
        std::abort();
    return read ? scene : SmartPtr<MeshContainer>();
}

std::string write(MeshContainer& scene, const char* name)
{
    const std::string path = fuzzScratchDirectory() + name;
    if (!scene.writeCache(path.c_str()))
        std::abort();
    return path;
}

// The size of a packed file's content.
unsigned contentSize(const std::string& path)
{
    wFile in(path.c_str(), false);
    return in.isOpen() ? in.size() : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzBeginInput();
    const std::string input = fuzzWritePacked("scene.qvn", data, size);
    if (input.empty())
        return 0;
    SmartPtr<MeshContainer> scene = read(input, false);
    if (!scene)
        return 0;
    exercise(*scene);

    // Generations: each read back whole; quantised morph keys are coded afresh each time,
    // so the second and third agree in size, not necessarily in every byte.
    std::string path = write(*scene, "copy1.qvn");
    unsigned previousSize = 0;
    for (int generation = 2; generation <= 3; ++generation) {
        SmartPtr<MeshContainer> copy = read(path, true);
        exercise(*copy);
        path = write(*copy, generation == 2 ? "copy2.qvn" : "copy3.qvn");
        const unsigned size = contentSize(path);
        if (generation == 3 && size != previousSize)
            std::abort();
        previousSize = size;
    }
    return 0;
}
