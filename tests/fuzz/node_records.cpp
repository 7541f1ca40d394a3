// Fuzzes the records of scene nodes: the first byte picks the kind of node, the rest is its
// stored record. What was read is then put through what a loaded scene does with it (world
// matrices, evaluation at several times, lights pushed to a renderer-less light, a scene
// update with its morph and skin) and written back; the copy must read back whole and write
// the same bytes.
#include "core/wFile.h"
#include "scene/nodes/OneCamera.h"
#include "scene/nodes/OneCoordInterPolator.h"
#include "scene/nodes/OneLight.h"
#include "scene/nodes/OneMesh.h"
#include "scene/nodes/OnePositionInterPolator.h"
#include "scene/nodes/OneRotationInterPolator.h"
#include "scene/nodes/OneRoute.h"
#include "scene/nodes/OneTimer.h"
#include "scene/nodes/SceneAnimation.h"
#include "scene/nodes/SceneNodes.h"
#include "tests/fuzz/FuzzSetup.h"

#include <cstdlib>
#include <string>

namespace {

enum Kind { MESH, CAMERA, OMNI, DIRECTIONAL, SPOT, TIMER, ROUTE, POSITION, ROTATION, KIND_COUNT };

SmartPtr<Object> make(int kind)
{
    switch (kind) {
    case MESH:
        return SmartPtr<Object>(new OneMesh());
    case CAMERA:
        return SmartPtr<Object>(new OneCamera());
    case OMNI:
        return SmartPtr<Object>(OneLight::create(OneLight::TYPE_OMNI, "", nullptr).get());
    case DIRECTIONAL:
        return SmartPtr<Object>(OneLight::create(OneLight::TYPE_DIRECTIONAL, "", nullptr).get());
    case SPOT:
        return SmartPtr<Object>(OneLight::create(OneLight::TYPE_SPOT, "", nullptr).get());
    case TIMER:
        return SmartPtr<Object>(new OneTimer());
    case ROUTE:
        return SmartPtr<Object>(new OneRoute());
    case POSITION:
        return SmartPtr<Object>(new OnePositionInterPolator());
    default:
        return SmartPtr<Object>(new OneRotationInterPolator());
    }
}

const float kTimes[] = {-0.5f, 0.0f, 0.3f, 0.9999999f, 1.0f, 7.25f};

// A scene of the one node, bound to a timer and, for a mesh, a small morph.
void exercise(int kind, Object* object)
{
    SceneNodes nodes;
    SmartPtr<OneTimer> timer = new OneTimer("clock");
    timer->setCycleInterval(2.0f);
    nodes.timers.add(timer);
    sceneAnimation::startTimers(nodes, 1.0);
    sceneAnimation::update(nodes, 2.5);
    switch (kind) {
    case MESH: {
        auto* node = static_cast<OneMesh*>(object);
        nodes.meshes.add(SmartPtr<OneMesh>(node));
        SmartPtr<OneCoordInterPolator> morph = new OneCoordInterPolator("morph");
        morph->addKey(0.0f);
        for (int i = 0; i < 5; ++i)
            morph->addKeyValue(Vector(float(i), 0.0f, 0.0f));
        node->setCoordInterPolator(morph.get());
        if (Mesh* mesh = node->getMesh().get()) {
            if (mesh->getVertexCount() > 0 && mesh->getVertexCount() <= 4096)
                mesh->createMeshDisplay(nullptr, true);
            mesh->bones.add(node);
            mesh->updateSkin();
        }
        sceneAnimation::update(nodes, 3.0);
        node->getWorldMatrix();
        node->setCoordInterPolator(nullptr);
        if (Mesh* mesh = node->getMesh().get())
            mesh->bones.setSize(0);
        break;
    }
    case CAMERA:
        static_cast<OneCamera*>(object)->getMatrix();
        break;
    case OMNI:
    case DIRECTIONAL:
    case SPOT:
        static_cast<OneLight*>(object)->setOn(true);
        break;
    case TIMER: {
        auto* t = static_cast<OneTimer*>(object);
        t->start(0.0);
        for (float now : kTimes) {
            t->setNow(now);
            t->getFraction();
        }
        break;
    }
    case POSITION:
        for (float t : kTimes)
            static_cast<OnePositionInterPolator*>(object)->evaluate(t);
        static_cast<OnePositionInterPolator*>(object)->setTimer(timer.get());
        static_cast<OnePositionInterPolator*>(object)->evaluate(0.0f);
        static_cast<OnePositionInterPolator*>(object)->setTimer(nullptr);
        break;
    case ROTATION:
        for (float t : kTimes)
            static_cast<OneRotationInterPolator*>(object)->evaluate(t);
        break;
    default:
        break;
    }
}

std::string writeRecord(Object* object, const char* name)
{
    const std::string path = fuzzScratchDirectory() + name;
    {
        wFile out(path.c_str(), true);
        object->serialize(&out);
    }
    return path;
}

std::string readAll(const std::string& path)
{
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char block[4096];
        std::size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0)
            bytes.append(block, n);
        std::fclose(f);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    fuzzBeginInput();
    const int kind = data[0] % KIND_COUNT;
    const std::string path = fuzzWriteInput("node.bin", data + 1, size - 1);
    SmartPtr<Object> node = make(kind);
    {
        wFile in(path.c_str(), false);
        if (!in.isOpen())
            return 0;
        node->import(&in);
    }
    exercise(kind, node.get());

    // A node sharing another's mesh writes no mesh and reads back without one, so the
    // second generation is the one that must repeat itself exactly.
    std::string written = writeRecord(node.get(), "copy0.bin");
    std::string previous;
    for (int generation = 1; generation <= 2; ++generation) {
        SmartPtr<Object> copy = make(kind);
        {
            wFile in(written.c_str(), false);
            copy->import(&in);
            if (in.isDamaged() || in.bytesLeft() != 0)
                std::abort();
        }
        previous = readAll(written);
        written = writeRecord(copy.get(), generation == 1 ? "copy1.bin" : "copy2.bin");
    }
    if (readAll(written) != previous)
        std::abort();
    return 0;
}
