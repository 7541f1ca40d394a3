// What the clip-plane and mirror effects cost, each against a baseline measured in the same run
// on a 640 x 480 headless target, every frame finished on the device:
//   Effect32 (clipped sphere, core, hole discs, box) against its box mesh drawn alone;
//   Effect12 (eight clipped, reflected copies of a 2,000-triangle scene) against one plain
//   draw of that scene;
//   Effect31 (sixteen additive planes) against one of its planes;
//   Effect31's init (sixteen ring textures computed and sent) against sixteen textures of one
//   colour sent alike;
//   Effect5 on a 32 x 32 picture redrawn as it stands against redrawn after a new picture
//   (its display sent again).
// The run ends with the ratios.

#include "core/FileIO.h"
#include "core/Image.h"
#include "core/IniFile.h"
#include "effects/Effect12.h"
#include "effects/Effect31.h"
#include "effects/Effect32.h"
#include "effects/Effect5.h"
#include "platform/gfx/Device.h"
#include "platform/os/DebugOutput.h"
#include "render/CubeTexture.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"
#include "scene/MeshContainer.h"
#include "scene/RM_Object.h"
#include "scene/mesh/RM_Texture.h"
#include "tests/bench/RatioReporter.h"
#include "tests/support/HeadlessRenderer.h"
#include "tests/support/RendererTestAccess.h"
#include "tests/support/TempDirectory.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// These are created in setUp, shared by every benchmark and by frame, and released in tearDown;
// textures and objects are also installed as the engine's global managers.
HeadlessRenderer* device = nullptr;
TempDirectory* scratch = nullptr;
RM_Texture* textures = nullptr;
RM_Object* objects = nullptr;

// A ball of columns x rows quads in the first octant (engine units 20..50), file units.
std::string ballScene(int columns, int rows)
{
    // Points sit on a sphere of radius 150 about (350, 350, -350), so x and y run 200..500 and z
    // runs -500..-200; 40 x 25 quads give 41 x 26 = 1,066 points.
    std::string text = "#VRML V2.0 utf8\nDEF Lamp PointLight { location 600 600 -600 radius 5000 }\n"
                       "DEF Ball Transform { children [ Shape {\n"
                       "  appearance Appearance { material Material { diffuseColor 0.8 0.6 0.4 } }\n"
                       "  geometry IndexedFaceSet { solid TRUE\n    coord Coordinate { point [\n";
    // One formatted point or index line is far shorter than 128 characters, so snprintf never
    // truncates here.
    char line[128];
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            // Theta reaches 2 pi at the last column, so the seam's points repeat the first
            // column's; at phi 0 and pi every column lands on the same pole point.
            const double phi = M_PI * j / rows, theta = 2.0 * M_PI * i / columns;
            std::snprintf(line, sizeof line, "%.3f %.3f %.3f,\n", 350.0 + 150.0 * std::sin(phi) * std::cos(theta),
                          350.0 + 150.0 * std::cos(phi), -350.0 + 150.0 * std::sin(phi) * std::sin(theta));
            text += line;
        }
    text += "] }\n    coordIndex [\n";
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            // Rows hold columns + 1 points: for columns 40, i 0 and j 0, a = 0, b = 1, c = 41 and
            // d = 42, and the quad splits along a-d into (a, d, b) and (d, a, c).
            const int a = j * (columns + 1) + i, b = a + 1, c = a + columns + 1, d = c + 1;
            std::snprintf(line, sizeof line, "%d, %d, %d, -1, %d, %d, %d, -1,\n", a, d, b, d, a, c);
            text += line;
        }
    // Closes coordIndex, IndexedFaceSet, Shape, children and the Transform.
    return text + "] } } ] }\n";
}

// If the file cannot be opened nothing is written and nothing is reported, so the later load of
// that name is what fails.
void writeFile(const std::string& name, const std::string& text)
{
    if (std::FILE* f = std::fopen(scratch->file(name).c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// The mask 0x1F1F1F leaves the top byte of `color` as it is and varies only the low five bits of
// the other three, so every picture stays near one colour.
void writePicture(const std::string& name, std::uint32_t color)
{
    Image image;
    image.allocate(64, 64);
    for (int i = 0; i < 64 * 64; ++i)
        image.getPixels()[i] = color ^ std::uint32_t((i * 2654435761u) & 0x1F1F1Fu);
    image.saveJPG(scratch->file(name).c_str(), 90);
}

// The device must exist before setResourceContext; if its creation fails the function returns at
// once, leaving the other globals null, which tearDown's deletes accept.
bool setUp()
{
    platform::setDebugSink([](const char*, platform::TextKind) {});
    device = new HeadlessRenderer();
    if (!device->create(kWidth, kHeight))
        return false;
    scratch = new TempDirectory();
    baseDirectory = scratch->path().c_str();
    const std::string config = "texturePath \"\"\nvrmlPath \"\"\nobjectPath \"\"\n";
    demoConfig.parseText(config.data(), int(config.size()));
    // The managers are made global before any effect is built, since the effects load their files
    // through them.
    textures = new RM_Texture();
    RM_Texture::setGlobal(textures);
    objects = new RM_Object();
    RM_Object::setGlobal(objects);
    setResourceContext(device->get());
    // Six pictures, one per cube face suffix, all varied about one base colour.
    for (const char* face : {"_LF", "_RT", "_TP", "_BM", "_FR", "_BA"})
        writePicture(std::string("sv1_spheres") + face, 0xFF406080u);
    writePicture("tronic", 0xFFA0A0A0u);
    // 40 x 25 quads: 2,000 triangles.
    writeFile("ball.wrl", ballScene(40, 25));
    return true;
}

// The globals are cleared before the managers they point to are deleted; the scratch folder goes
// last.
void tearDown()
{
    RM_Object::setGlobal(nullptr);
    RM_Texture::setGlobal(nullptr);
    delete objects;
    delete textures;
    delete device;
    delete scratch;
}

// One finished frame: a perspective camera looking at the origin, then the draw.
void frame(const std::function<void()>& draw)
{
    // Depth is cleared to 1.0 and the camera at (250, 180, -500) looks at the origin; finish makes
    // the timed iteration wait for the device to complete the frame, not just queue it.
    Renderer* renderer = device->get();
    renderer->beginScene();
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0, 0, 0, 0), 0, 1.0f);
    renderer->setFrustum(Frustum(-0.5f, -0.375f, 0.5f, 0.375f, 1.0f, 5000.0f, false));
    Matrix camera;
    camera.lookAt(Vector(250.0f, 180.0f, -500.0f), Vector(0.0f, 0.0f, 0.0f), Vector(0.0f, 1.0f, 0.0f));
    renderer->setViewTransform(camera);
    draw();
    renderer->endScene();
    renderer->present();
    RendererTestAccess::device(renderer)->finish();
}

void Effect32Frame(benchmark::State& state)
{
    SmartPtr<Effect32> e = new Effect32(device->get());
    e->init();
    for (auto _ : state) {
        e->update(0.016);
        frame([&] { e->render(nullptr, PASS_FRAME); });
    }
}

void Effect32BoxOnly(benchmark::State& state)
{
    // update still runs each round so the rotation advances as in Effect32Frame and both runs pay
    // the same update; only the box, with the cube map on stage 0, is drawn.
    SmartPtr<Effect32> e = new Effect32(device->get());
    e->init();
    Renderer* renderer = device->get();
    for (auto _ : state) {
        e->update(0.016);
        frame([&] {
            renderer->setObjectTransform(e->rotation, 0);
            renderer->setTexture(0, e->cubeMap.get());
            e->boxMesh->renderMeshDisplay();
        });
    }
}

void Effect12Frame(benchmark::State& state)
{
    SmartPtr<Effect12> e = new Effect12(device->get());
    // Loads ball.wrl, the 2,000-triangle scene written by setUp.
    e->init("ball");
    for (auto _ : state) {
        e->update(0.016);
        frame([&] { e->render(nullptr, PASS_FRAME); });
    }
}

void Effect12SceneOnce(benchmark::State& state)
{
    // The scene is animated to the effect's time and drawn once under the same placement and turn
    // the effect computes.
    SmartPtr<Effect12> e = new Effect12(device->get());
    e->init("ball");
    Renderer* renderer = device->get();
    for (auto _ : state) {
        e->update(0.016);
        frame([&] {
            renderer->setTexture(0, e->cubeTexture.get());
            e->scene->update(e->time);
            e->scene->render(e->placement * e->turn);
        });
    }
}

void Effect31Frame(benchmark::State& state)
{
    SmartPtr<Effect31> e = new Effect31(device->get());
    e->init();
    for (auto _ : state) {
        e->update(0.016);
        frame([&] { e->render(nullptr, PASS_FRAME); });
    }
}

void Effect31OnePlane(benchmark::State& state)
{
    SmartPtr<Effect31> e = new Effect31(device->get());
    e->init();
    // Set after init, so all sixteen planes' resources exist but only one is drawn.
    e->copyCount = 1;
    for (auto _ : state) {
        e->update(0.016);
        frame([&] { e->render(nullptr, PASS_FRAME); });
    }
}

void Effect31Init(benchmark::State& state)
{
    // The effect is released at the end of each iteration, so its teardown is timed along with
    // construction and init.
    for (auto _ : state) {
        SmartPtr<Effect31> e = new Effect31(device->get());
        e->init();
        benchmark::DoNotOptimize(e->textures.getSize());
    }
}

// Each texture is released when its pointer leaves the loop body, so release falls in the timing
// here too.
void PlainTextures(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i) {
            SmartPtr<Texture> texture = device->get()->createTexture();
            texture->create(256, 256, true, TextureFormat(defaultTextureFormat));
            texture->getImage(0)->fill(0x40404040u);
            texture->generateMipLevelsFromTop();
            texture->finalize();
        }
    }
}

// Every pixel is its index times a constant, XORed with `seed`; a new non-zero seed changes every
// pixel.
SmartPtr<Image> reliefPicture(std::uint32_t seed)
{
    SmartPtr<Image> image = new Image();
    image->allocate(32, 32);
    for (int i = 0; i < 32 * 32; ++i)
        image->getPixels()[i] = (std::uint32_t(i) * 2654435761u) ^ seed;
    return image;
}

void Effect5Frame(benchmark::State& state)
{
    SmartPtr<Effect5> e = new Effect5(device->get());
    e->init(reliefPicture(0));
    e->setPosition(Vector(0.0f, 0.0f, 100.0f));
    for (auto _ : state) {
        e->update(0.016);
        frame([&] { e->render(nullptr, PASS_FRAME); });
    }
}

void Effect5NewPicture(benchmark::State& state)
{
    SmartPtr<Effect5> e = new Effect5(device->get());
    e->init(reliefPicture(0));
    e->setPosition(Vector(0.0f, 0.0f, 100.0f));
    std::uint32_t seed = 0;
    for (auto _ : state) {
        // The new picture is built inside the timing, then applyImage sends the effect's display
        // again before the frame.
        e->image = reliefPicture(++seed);
        e->applyImage();
        e->update(0.016);
        frame([&] { e->render(nullptr, PASS_FRAME); });
    }
}

} // namespace

// Each benchmark runs for at least one second and reports milliseconds.
BENCHMARK(Effect32Frame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Effect32BoxOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Effect12Frame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Effect12SceneOnce)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Effect31Frame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Effect31OnePlane)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Effect31Init)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(PlainTextures)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Effect5Frame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Effect5NewPicture)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Without a context the run prints a note and exits with 0 after releasing what setUp made.
    if (!setUp()) {
        std::printf("no OpenGL context\n");
        tearDown();
        return 0;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each pair is an effect's run and its baseline from above; Effect5's pair puts the
    // new-picture run first.
    reporter.printRatio("Effect32Frame", "Effect32BoxOnly");
    reporter.printRatio("Effect12Frame", "Effect12SceneOnce");
    reporter.printRatio("Effect31Frame", "Effect31OnePlane");
    reporter.printRatio("Effect31Init", "PlainTextures");
    reporter.printRatio("Effect5NewPicture", "Effect5Frame");
    benchmark::Shutdown();
    tearDown();
    return 0;
}
