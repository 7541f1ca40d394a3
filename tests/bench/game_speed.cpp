// Timed run: the game (mode 4 on "gameScene") beside the scene viewer (mode 2 on the bundled
// "viewerScene"), each started by the application as the program starts it with the bundled
// configuration (glow as isGlow says) at 640 x 480, on the offscreen software context and the
// data set the build wrote.
//
// The two modes take turns, round by round, so that a busy machine slows them alike. Each
// turn starts the mode afresh, draws a few untimed frames (program links, first uploads),
// then runs the application's loop for the given seconds of wall time:
// - "drawn": frames drawn and presented, the device waited for at the end;
// - "rendered out": every frame also read back and saved as a JPEG (as renderOut true does).
// Printed: frames a second per turn with the processor time a frame (all threads, and the
// drawing thread alone: less at the mercy of a busy machine than the wall clock) and the minor
// page faults a frame (all threads), and the best and the median over the rounds of each mode,
// with the game's median over the viewer's; and for each mode the device's draws, uniform block
// uploads and vertex and index kilobytes a frame. The heap is set up as the program sets it up
// at its start.
//
// Arguments: --seconds N (wall seconds a turn, default 4), --rounds N (default 3),
// --size W H (default 640 480), --only game|viewer (one mode alone, for a profiler).

#include "app/Application.h"
#include "core/IniFile.h"
#include "modes/Game.h"
#include "modes/ObjectViewer.h"
#include "platform/gfx/Device.h"
#include "platform/os/SystemMemory.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"
#include "tests/bench/BundledDataSet.h"
#include "tests/support/AppHarness.h"
#include "tests/support/RendererTestAccess.h"
#include "tests/support/TempDirectory.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {

constexpr int kWarmUpFrames = 10;

double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of the whole process (every driver thread) and of the calling thread alone.
double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Minor page faults of the whole process so far.
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Settings {
    double seconds = 4.0;
    int rounds = 3;
    int width = 640;
    int height = 480;
    std::string only;
};

struct Candidate {
    const char* name;
    int mode;
    const char* keys; // before the bundled configuration, so they win
    bool renderOut;
};

struct Turn {
    double framesPerSecond = 0.0;
    double processMsPerFrame = 0.0; // processor time a frame, all threads
    double threadMsPerFrame = 0.0;  // the same, the drawing thread alone
    double drawsPerFrame = 0.0;
    double uniformUploadsPerFrame = 0.0;
    double uploadKbPerFrame = 0.0;
    double faultsPerFrame = 0.0; // minor page faults a frame, all threads
};

// One mode started afresh, warmed up and timed for the settings' seconds.
Turn timeTurn(const Candidate& c, const Settings& s, const std::string& bundled, const TempDirectory& folder,
              int round)
{
    Turn turn;
    AppHarness harness;
    if (!harness.setUpProgram())
        return turn;
    Application::registerMode(2, [](Renderer* r) -> MainPart* { return new ObjectViewer(r); });
    Application::registerMode(4, [](Renderer* r) -> MainPart* { return new Game(r); });
    RM_Texture textures;
    RM_Texture* previousTextures = RM_Texture::setGlobal(&textures);
    std::string keys = std::string("mode ") + std::to_string(c.mode) + "\n" + c.keys;
    if (c.renderOut)
        keys += "renderOut true\nrenderOutX " + std::to_string(s.width) + "\nrenderOutY " + std::to_string(s.height) +
                "\njpegPrefix \"" + folder.file(std::string(c.name) + std::to_string(c.mode) + "-" +
                                                std::to_string(round) + "/frame") +
                "\"\n";
    harness.configure(keys + bundled);
    harness.glow = demoConfig.getBool("isGlow");
    harness.start(s.width, s.height);
    if (harness.app && harness.app->getMainPart() && harness.app->getRenderer()) {
        Application& app = *harness.app;
        const platform::Device* device = RendererTestAccess::device(app.getRenderer());
        harness.run(kWarmUpFrames);
        glFinish();
        const uint32_t draws0 = device ? device->stats().draws : 0;
        const uint32_t uniforms0 = device ? device->stats().uniformUploads : 0;
        const uint64_t bytes0 = device ? device->stats().bufferBytes : 0;
        const int frames0 = app.getFrameNumber();
        const double t0 = seconds();
        const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const long faults0 = minorFaults();
        while (seconds() - t0 < s.seconds && harness.run(1) == 1) {
        }
        const int frames = app.getFrameNumber() - frames0;
        if (frames > 0 && device) {
            turn.drawsPerFrame = double(device->stats().draws - draws0) / frames;
            turn.uniformUploadsPerFrame = double(device->stats().uniformUploads - uniforms0) / frames;
            turn.uploadKbPerFrame = double(device->stats().bufferBytes - bytes0) / 1024.0 / frames;
        }
        // The frames still being drawn, read back or saved belong to the turn.
        if (c.renderOut)
            harness.finish();
        else
            glFinish();
        const double wall = seconds() - t0;
        if (frames > 0 && wall > 0.0) {
            turn.framesPerSecond = frames / wall;
            turn.processMsPerFrame = 1000.0 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0) / frames;
            turn.threadMsPerFrame = 1000.0 * (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0) / frames;
            turn.faultsPerFrame = double(minorFaults() - faults0) / frames;
        }
    }
    textures.clear();
    harness.tearDownProgram();
    Application::registerMode(2, nullptr);
    Application::registerMode(4, nullptr);
    RM_Texture::setGlobal(previousTextures);
    return turn;
}

} // namespace

int main(int argc, char** argv)
{
    platform::keepFreedHeap();
    Settings s;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            s.seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            s.rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--size") == 0 && i + 2 < argc) {
            s.width = std::atoi(argv[++i]);
            s.height = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            s.only = argv[++i];
        }
    }
    TempDirectory folder;
    std::string bundled;
    if (!bench::useBundledDataSet(folder, bundled))
        return 1;
    const char* const gameKeys = "loadedObject \"gameScene\"\nuseFirstFileCam true\n";
    const std::vector<Candidate> candidates = {
        {"game", 4, gameKeys, false},
        {"viewer", 2, "", false},
        {"game", 4, gameKeys, true},
        {"viewer", 2, "", true},
    };
    std::vector<std::vector<Turn>> turns(candidates.size());
    std::printf("game (mode 4, gameScene) beside the viewer (mode 2, viewerScene), %d x %d, %.1f s a turn, %d rounds\n",
                s.width, s.height, s.seconds, s.rounds);
    for (int r = 0; r < s.rounds; ++r) {
        for (size_t c = 0; c < candidates.size(); ++c) {
            if (!s.only.empty() && s.only != candidates[c].name)
                continue;
            const Turn t = timeTurn(candidates[c], s, bundled, folder, r);
            turns[c].push_back(t);
            std::printf("  round %d  %-6s %-12s %7.1f frames a second  processor %6.2f ms a frame (drawing thread %6.2f)"
                        "  %6.1f page faults a frame",
                        r + 1, candidates[c].name, candidates[c].renderOut ? "rendered out" : "drawn", t.framesPerSecond,
                        t.processMsPerFrame, t.threadMsPerFrame, t.faultsPerFrame);
            std::printf("   (a frame: %.0f draws, %.0f uniform uploads, %.0f KB of vertices and indices)", t.drawsPerFrame,
                        t.uniformUploadsPerFrame, t.uploadKbPerFrame);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    if (!s.only.empty())
        return 0;
    std::printf("best and median of the rounds: frames a second (processor ms a frame, all threads)\n");
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    };
    for (size_t c = 0; c < candidates.size(); c += 2) {
        std::printf("  %-12s", candidates[c].renderOut ? "rendered out" : "drawn");
        double medians[2] = {};
        for (size_t k = c; k < c + 2; ++k) {
            std::vector<double> rates, processor;
            for (const Turn& t : turns[k]) {
                rates.push_back(t.framesPerSecond);
                processor.push_back(t.processMsPerFrame);
            }
            medians[k - c] = median(rates);
            std::printf("  %-6s best %6.1f median %6.1f (%5.2f ms)", candidates[k].name,
                        *std::max_element(rates.begin(), rates.end()), median(rates), median(processor));
        }
        std::printf("  game / viewer %.2f\n", medians[1] > 0.0 ? medians[0] / medians[1] : 0.0);
    }
    return 0;
}
