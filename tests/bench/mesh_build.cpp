// What an effect pays every frame for a mesh it rebuilds by code: a rippling grid of 64 x 32
// quads (4,096 triangles, 2,145 vertices with normals and colours) written through the
// append/mark interface, then either refilled into its dynamic display (updateMeshDisplay,
// same counts) or welded into a new display (createMeshDisplay, for changing topology).
// BM_AppendOnly is the build alone, without a device.

#include "scene/mesh/Mesh.h"
#include "tests/bench/BenchRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kQuadsX = 64;
constexpr int kQuadsY = 32;

// One frame's build: counts start over, then everything is appended with local indices.
void buildRipple(Mesh& mesh, float time)
{
    const int columns = kQuadsX + 1, rows = kQuadsY + 1;
    mesh.setVertexCount(0);
    mesh.setNormalCount(0);
    mesh.setColorCount(0);
    mesh.setTriangleCount(0);
    mesh.resetBases();
    if (mesh.getMaterialCount() == 0)
        mesh.setMaterialCount(1);
    mesh.addVertices(columns * rows, true);
    mesh.addNormals(columns * rows, true);
    mesh.addColors(columns * rows, true);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const int v = j * columns + i;
            const float x = float(i) / kQuadsX * 2.0f - 1.0f, y = float(j) / kQuadsY * 2.0f - 1.0f;
            const float wave = std::sin(x * 6.0f + time) * std::cos(y * 4.0f - time);
            mesh.getVertex(v).set(x, y, 10.0f + 0.2f * wave);
            mesh.getNormal(v).set(0.0f, 0.0f, -1.0f);
            mesh.getColor(v).set(0.5f + 0.5f * wave, 0.5f, 1.0f, 1.0f);
        }
    mesh.addTriangles(kQuadsX * kQuadsY * 2, true);
    for (int j = 0; j < kQuadsY; ++j)
        for (int i = 0; i < kQuadsX; ++i) {
            const int v = j * columns + i, t = (j * kQuadsX + i) * 2;
            mesh.getTriangle(t).setVertices(v, v + 1, v + columns + 1).normalsFromVertices().colorsFromVertices()
                .setMaterial(0).addBaseOffsets(mesh);
            mesh.getTriangle(t + 1).setVertices(v, v + columns + 1, v + columns).normalsFromVertices()
                .colorsFromVertices().setMaterial(0).addBaseOffsets(mesh);
        }
}

void BM_AppendOnly(benchmark::State& state)
{
    Mesh mesh;
    float time = 0.0f;
    for (auto _ : state) {
        buildRipple(mesh, time += 0.016f);
        benchmark::DoNotOptimize(mesh.vertices.getData());
    }
    state.counters["triangles"] = double(mesh.getTriangleCount());
}

void BM_BuildAndUpdateDisplay(benchmark::State& state)
{
    HeadlessRenderer device;
    if (!bench::createRendererOrSkip(device, state))
        return;
    Mesh mesh;
    buildRipple(mesh, 0.0f);
    mesh.createMeshDisplay(device.get(), true);
    float time = 0.0f;
    for (auto _ : state) {
        buildRipple(mesh, time += 0.016f);
        mesh.updateMeshDisplay(true, true, false, true);
    }
    state.counters["triangles"] = double(mesh.getTriangleCount());
}

void BM_BuildAndCreateDisplay(benchmark::State& state)
{
    HeadlessRenderer device;
    if (!bench::createRendererOrSkip(device, state))
        return;
    Mesh mesh;
    float time = 0.0f;
    for (auto _ : state) {
        buildRipple(mesh, time += 0.016f);
        mesh.createMeshDisplay(device.get(), true);
    }
    state.counters["triangles"] = double(mesh.getTriangleCount());
}

BENCHMARK(BM_AppendOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildAndUpdateDisplay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildAndCreateDisplay)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
