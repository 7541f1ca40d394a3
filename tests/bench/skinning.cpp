// What a skinned or morphed scene mesh costs: building its bone weights once at link time
// (vertices x bone triangles distance tests), then every frame moving a 64 x 32 quad grid
// (2,145 vertices) with two bones, per vertex or rigidly ("static"), or with an eight-key
// vertex morph through the scene update, each refilling the display's positions.

#include "scene/nodes/SceneAnimation.h"
#include "scene/nodes/SceneNodes.h"
#include "tests/bench/BenchRenderer.h"
#include "tests/scene/MeshShapes.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A bone: a node at x with a grid of 4 x 8 quads (64 triangles) around its origin.
SmartPtr<OneMesh> makeBone(float x)
{
    SmartPtr<Mesh> geometry = new Mesh();
    meshShapes::grid(*geometry, 4, 8, -0.1f, -0.2f, 0.1f, 0.2f, 0.0f);
    SmartPtr<OneMesh> node = new OneMesh(geometry, "bone");
    node->setScale(Vector(1, 1, 1));
    node->setTranslation(Vector(x, 0, 0));
    return node;
}

struct SkinnedGrid {
    SmartPtr<OneMesh> bones[2] = {makeBone(-1.0f), makeBone(1.0f)};
    SmartPtr<Mesh> mesh = new Mesh();
    SmartPtr<OneMesh> owner;

    explicit SkinnedGrid(const char* name)
    {
        meshShapes::grid(*mesh, 64, 32, -1.0f, -1.0f, 1.0f, 1.0f, 0.0f);
        mesh->setName(name);
        owner = new OneMesh(mesh, name);
        owner->setScale(Vector(1, 1, 1));
        mesh->ownerNode = owner.get();
        for (SmartPtr<OneMesh>& bone : bones)
            mesh->bones.add(bone.get());
    }
};

void BM_BuildBoneWeights(benchmark::State& state)
{
    SkinnedGrid grid("arm");
    for (auto _ : state) {
        grid.mesh->needsBoneWeights = true;
        grid.mesh->buildBoneWeights();
    }
    state.counters["vertices"] = double(grid.mesh->getVertexCount());
}

void skinEveryFrame(benchmark::State& state, const char* name)
{
    HeadlessRenderer device;
    if (!bench::createRendererOrSkip(device, state))
        return;
    SkinnedGrid grid(name);
    grid.mesh->buildBoneWeights();
    grid.mesh->createMeshDisplay(device.get(), true);
    float time = 0.0f;
    for (auto _ : state) {
        time += 0.016f;
        grid.bones[1]->setRotation(Quaternion(0, 0, 1, std::sin(time)));
        grid.bones[1]->setDirty();
        grid.mesh->updateSkin();
    }
    state.counters["vertices"] = double(grid.mesh->getVertexCount());
}

void BM_SkinPerVertex(benchmark::State& state) { skinEveryFrame(state, "arm"); }
void BM_SkinStatic(benchmark::State& state) { skinEveryFrame(state, "static arm"); }

void BM_SceneUpdateMorph(benchmark::State& state)
{
    HeadlessRenderer device;
    if (!bench::createRendererOrSkip(device, state))
        return;
    SceneNodes nodes;
    SmartPtr<Mesh> mesh = new Mesh();
    meshShapes::grid(*mesh, 64, 32, -1.0f, -1.0f, 1.0f, 1.0f, 0.0f);
    SmartPtr<OneCoordInterPolator> wave = new OneCoordInterPolator("wave");
    for (int k = 0; k < 8; ++k) {
        wave->addKey(float(k) / 8.0f);
        for (const Vector& v : mesh->vertices)
            wave->addKeyValue(Vector(v.x, v.y, 0.1f * std::sin(v.x * 6.0f + float(k))));
    }
    SmartPtr<OneTimer> clock = new OneTimer("clock");
    clock->setCycleInterval(4.0f);
    clock->setLoop(true);
    wave->setTimer(clock.get());
    SmartPtr<OneMesh> node = new OneMesh(mesh, "sheet");
    node->setCoordInterPolator(wave.get());
    nodes.meshes.add(node);
    nodes.timers.add(clock);
    nodes.coordInterPolators.add(wave);
    mesh->createMeshDisplay(device.get(), true);
    sceneAnimation::startTimers(nodes, 0.0);
    double time = 0.0;
    for (auto _ : state)
        sceneAnimation::update(nodes, time += 0.016);
    state.counters["vertices"] = double(mesh->getVertexCount());
}

BENCHMARK(BM_BuildBoneWeights)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinPerVertex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinStatic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneUpdateMorph)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
