// Loading a 50,000-triangle scene: imported from its VRML file (read, built, linked) against
// read from its scene cache (inflated, read, linked). Prints the ratio at the end; the cache
// should be at least 10x faster.
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/wFile.h"
#include "platform/os/DebugOutput.h"
#include "scene/MeshContainer.h"
#include "scene/vrml/VrmlImport.h"
#include "tests/bench/RatioReporter.h"
#include "tests/support/TempDirectory.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Holds grid.wrl and its cache for the whole run: setUp creates it and points baseDirectory at it,
// and main deletes it only after both benchmarks have finished.
TempDirectory* scratch = nullptr;

// A rippled grid of columns x rows quads (two triangles each) with texture coordinates, in
// the form modelling tools export: DEF names, a material and texture, comma-separated lists.
std::string gridScene(int columns, int rows)
{
    // The scene is built as one string in file order: header, coordinate points, texture points,
    // then a single face list written twice, once as coordIndex and once as texCoordIndex, because
    // both point lists share the same (columns + 1) x (rows + 1) layout.
    std::string text = "#VRML V2.0 utf8\nDEF Terrain Transform {\n  translation 0 -10 0\n  children [\n"
                       "    Shape {\n      appearance Appearance {\n"
                       "        material Material { diffuseColor 0.6 0.7 0.5 specularColor 0 0 0 shininess 0.1 }\n"
                       "        texture ImageTexture { url \"grass.jpg\" }\n      }\n"
                       "      geometry DEF Terrain-FACES IndexedFaceSet {\n        ccw TRUE\n        solid TRUE\n"
                       "        coord DEF Terrain-COORD Coordinate { point [\n";
    char line[128];
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) {
            // Points lie 2 units apart in x and z, and the height ripples as sin(0.3x) * cos(0.2y)
            // * 3. For example, x = 5, y = 0 gives about 2.99.
            std::snprintf(line, sizeof line, "%.4f %.4f %.4f, ", x * 2.0, std::sin(x * 0.3) * std::cos(y * 0.2) * 3.0,
                          y * 2.0);
            text += line;
        }
    text += "] }\n        texCoord DEF Terrain-TEXCOORD TextureCoordinate { point [\n";
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) {
            // Texture coordinates run from 0 to 1 across the grid: column x maps to x / columns
            // and row y maps to y / rows.
            std::snprintf(line, sizeof line, "%.4f %.4f, ", double(x) / columns, double(y) / rows);
            text += line;
        }
    text += "] }\n        coordIndex [\n";
    std::string faces;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            // Points are numbered row by row, with columns + 1 points in each row. With columns =
            // 125 at x = 0, y = 0, this gives a = 0, b = 1, c = 127 (below b) and d = 126 (below
            // a), and the quad is written as triangles a, b, c and c, d, a, each ended by -1.
            const int a = y * (columns + 1) + x, b = a + 1, c = a + columns + 2, d = a + columns + 1;
            std::snprintf(line, sizeof line, "%d, %d, %d, -1, %d, %d, %d, -1,\n", a, b, c, c, d, a);
            faces += line;
        }
    text += faces + "]\n        texCoordIndex [\n" + faces + "]\n      }\n    }\n  ]\n}\n";
    return text;
}

void setUp()
{
    platform::setDebugSink([](const char*, platform::TextKind) {});
    scratch = new TempDirectory();
    baseDirectory = scratch->path().c_str();
    // Both paths are set empty, and grid.wrl is written straight into the scratch folder that
    // serves as the base directory.
    const std::string config = "vrmlPath \"\"\nobjectPath \"\"\n";
    demoConfig.parseText(config.data(), int(config.size()));
    // 125 x 200 quads: 50,000 triangles.
    const std::string text = gridScene(125, 200);
    if (std::FILE* f = std::fopen(scratch->file("grid.wrl").c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // The cache is produced by the same import, link and serialize path that LoadFromVrml times,
    // so both benchmarks load the identical scene.
    VrmlImport reader(nullptr);
    reader.loadVrml("grid");
    SmartPtr<MeshContainer> scene(reader.createMeshContainer());
    scene->link();
    // Opened for writing (true), at the same makePath name that LoadFromCache later opens for
    // reading (false).
    wFile cache(makePath("grid", "qvn", "qvn"), true);
    scene->serialize(&cache);
    cache.close();
    std::printf("scene: %d triangles, VRML file %zu bytes\n", scene->getMesh(0)->getTriangleCount(), text.size());
}

void LoadFromVrml(benchmark::State& state)
{
    for (auto _ : state) {
        VrmlImport reader(nullptr);
        reader.loadVrml("grid");
        SmartPtr<MeshContainer> scene(reader.createMeshContainer());
        scene->link();
        // Keeps the loaded scene in use so the whole load is not optimised away.
        benchmark::DoNotOptimize(scene->getMesh(0)->getTriangleCount());
    }
}

void LoadFromCache(benchmark::State& state)
{
    for (auto _ : state) {
        SmartPtr<MeshContainer> scene = new MeshContainer(nullptr);
        wFile cache(makePath("grid", "qvn", "qvn"), false);
        scene->import(&cache);
        cache.close();
        scene->link();
        benchmark::DoNotOptimize(scene->getMesh(0)->getTriangleCount());
    }
}

} // namespace

BENCHMARK(LoadFromVrml)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFromCache)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Must run after Initialize and before the benchmarks, because both benchmark bodies need the
    // files and the configuration it sets up.
    setUp();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Reads the timings that the reporter collected during the run, so it can only follow
    // RunSpecifiedBenchmarks.
    reporter.printRatio("LoadFromVrml", "LoadFromCache");
    benchmark::Shutdown();
    delete scratch;
    return 0;
}
