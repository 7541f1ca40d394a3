// Timed run: one mode rendered out as the program renders it with the bundled configuration
// (the glow as isGlow says, 640 x 480, the frame rate and JPEG quality of data/demo.cfg), on the
// offscreen software context and the data set the build wrote, from a fixed random seed, so two
// runs write the same frames. Printed: frames a second over the run (the frames written to
// disk at the end), processor time a frame (all threads), and the device's draws and uniform
// block uploads a frame.
//
// Arguments:
// --mode N       1 production, 2 viewer, 4 game, 5 test bench, 6 presentation, 7 tunnel viewer,
//                8 remix (default 4), each with the keys docs/modes.md's "Starting a mode" gives;
// --frames N     stop after N frames (default: 250, the production until the music ends; the
//                remix ends itself at 10 s);
// --keys LETTERS keys held down from the first frame on (the test bench's effects); a letter
//                after '+' is pressed with Shift (the bench's second bank: "+L" is Shift+L),
//                Shift let go after it as docs/modes.md's bench section says;
// --view TURN TILT DISTANCE
//                the viewer modes' camera: turned TURN radians left, tilted TILT up (negative:
//                down), at DISTANCE (1 the first view, 10 docs/modes.md's "distance 10");
// --out DIR      write the frames into DIR (kept) instead of a temporary folder, for comparing
//                two builds' frames.

#include "app/Application.h"
#include "core/IniFile.h"
#include "core/MathHelpers.h"
#include "modes/Demo2Factory.h"
#include "modes/Demo3Factory.h"
#include "modes/GameFactory.h"
#include "modes/ObjectViewerFactory.h"
#include "modes/TestModeFactory.h"
#include "modes/ViewerMainPart.h"
#include "platform/gfx/Device.h"
#include "platform/os/SystemMemory.h"
#include "production/CubeFactory.h"
#include "remix/RemixFactory.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"
#include "tests/bench/BundledDataSet.h"
#include "tests/support/AppHarness.h"
#include "tests/support/RendererTestAccess.h"
#include "tests/support/TempDirectory.h"

#include <SDL.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct ModeEntry {
    int mode;
    const char* name;
    Application::MainPartFactory factory;
    const char* keys; // before the bundled configuration, so they win
};

const ModeEntry kModes[] = {
    {1, "production", &createCube, ""},
    {2, "viewer", &createObjectViewer, ""},
    {4, "game", &createGame, "loadedObject \"gameScene\"\nuseFirstFileCam true\n"},
    {5, "test bench", &createTestMode, ""},
    {6, "presentation", &createDemo2, "loadedObject \"presentScene\"\nuseFirstFileCam true\n"},
    {7, "tunnel viewer", &createDemo3, ""},
    {8, "remix", &createRemix, "revision 2\n"},
};

} // namespace

int main(int argc, char** argv)
{
    // The heap as the program sets it up at its start.
    platform::keepFreedHeap();
    int mode = 4;
    int frameLimit = -1;
    std::string held;
    std::string out;
    bool viewGiven = false;
    float turn = 0.0f, tilt = 0.0f, distance = 1.0f;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc)
            mode = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frameLimit = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc)
            held = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
        else if (std::strcmp(argv[i], "--view") == 0 && i + 3 < argc) {
            viewGiven = true;
            turn = float(std::atof(argv[++i]));
            tilt = float(std::atof(argv[++i]));
            distance = float(std::atof(argv[++i]));
        }
    }
    const ModeEntry* entry = nullptr;
    for (const ModeEntry& m : kModes)
        if (m.mode == mode)
            entry = &m;
    if (!entry) {
        std::printf("no mode %d\n", mode);
        return 1;
    }
    if (frameLimit < 0)
        frameLimit = mode == 1 ? 1 << 30 : 250;

    TempDirectory folder;
    std::string bundled;
    if (!bench::useBundledDataSet(folder, bundled))
        return 1;
    const std::string prefix = out.empty() ? folder.file("frames/frame") : out + "/frame";

    AppHarness harness;
    if (!harness.setUpProgram()) {
        std::printf("no graphics adapter\n");
        return 1;
    }
    engineSrand(1);
    Application::registerMode(mode, entry->factory);
    RM_Texture textures;
    RM_Texture* previousTextures = RM_Texture::setGlobal(&textures);
    harness.configure(std::string("mode ") + std::to_string(mode) + "\n" + entry->keys + "renderOut true\njpegPrefix \"" +
                      prefix + "\"\n" + bundled);
    harness.glow = demoConfig.getBool("isGlow");
    const int width = demoConfig.getInt("screenWidth");
    const int height = demoConfig.getInt("screenHeight");
    harness.start(width, height);
    Application* app = harness.app;
    if (!app || !app->getMainPart() || !app->getRenderer() || !app->isRenderingOut()) {
        std::printf("mode %d did not start\n", mode);
        return 1;
    }
    if (viewGiven) {
        auto* viewer = dynamic_cast<ViewerMainPart*>(app->getMainPart());
        if (!viewer) {
            std::printf("mode %d has no mouse camera for --view\n", mode);
            return 1;
        }
        // The free turn based where the mouse stands now, as a drag's end leaves it.
        OrbitCamera& camera = viewer->getCamera();
        camera.orbitBaseY = turn;
        camera.orbitBaseX = tilt;
        camera.orbitRefX = camera.mouseX;
        camera.orbitRefY = camera.mouseY;
        camera.distance = distance;
    }
    bool shifted = false;
    for (char c : held) {
        if (c == '+') {
            shifted = true;
            continue;
        }
        if (shifted)
            harness.pushKey(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, true);
        harness.pushKey(std::tolower(static_cast<unsigned char>(c)), SDL_SCANCODE_A + (std::toupper(c) - 'A'), true);
        if (shifted)
            harness.pushKey(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, false);
        shifted = false;
    }

    const platform::Device* device = RendererTestAccess::device(app->getRenderer());
    const uint32_t draws0 = device ? device->stats().draws : 0;
    const uint32_t uniforms0 = device ? device->stats().uniformUploads : 0;
    const double t0 = wallSeconds();
    const double p0 = processSeconds();
    int frames = 0;
    while (frames < frameLimit && harness.run(1) == 1)
        frames = app->getFrameNumber();
    const uint32_t draws = device ? device->stats().draws - draws0 : 0;
    const uint32_t uniforms = device ? device->stats().uniformUploads - uniforms0 : 0;
    harness.finish();
    const double wall = wallSeconds() - t0;
    const double processor = processSeconds() - p0;
    if (frames > 0 && wall > 0.0)
        std::printf("mode %d %-13s %5d frames  %7.1f frames a second  processor %6.2f ms a frame  a frame: %6.0f draws, "
                    "%6.0f uniform uploads\n",
                    mode, entry->name, frames, frames / wall, 1000.0 * processor / frames, double(draws) / frames,
                    double(uniforms) / frames);
    textures.clear();
    harness.tearDownProgram();
    Application::registerMode(mode, nullptr);
    RM_Texture::setGlobal(previousTextures);
    return frames > 0 ? 0 : 1;
}
