// Timed run: the bundled show rendered out as the program renders it with the bundled
// configuration (the glow as isGlow says, 640 x 480, the frame rate and JPEG quality of
// data/demo.cfg), on the offscreen software context and the data set the build wrote.
//
// Printed:
// - the application's own loop over the whole performance (it ends at the music's end): the
//   realtime factor (music seconds / wall seconds), overall and for the frames of each
//   section with the processor time per frame of the drawing thread and of the rasteriser's
//   threads together (which a busy machine disturbs less than the wall clock), and the wall
//   time of the start-up;
// - a per-frame profile (mean ms) of a second run whose frames are timed step by step with the
//   device waited for at every boundary, over a stretch of each section (its first
//   stretchSeconds once it has been on for settleSeconds; the frames between are drawn
//   untimed): the MIDI poll, the update, the production's own work, the section, each layer
//   (its re-renders of the production apart), the glow, the end of the scene, the present,
//   the read-back and the JPEG (scaling, encoding and the safe write). The loop overlaps the
//   last two with the next frame; the profile shows each alone.
//
// - the pixels filled per frame, by section, from a third run with the device's fill counting
//   on (every draw counted by GL queries; the frames are the same, the timing is not): the
//   samples that passed the depth and stencil tests and the fragments shaded, on the back buffer
//   and on the other targets, with the clears, the draws and the changes of target, and who drew
//   them (the profile's slots). The figures do not depend on the machine or its load.
//
// Arguments: --seconds N stops every run after N seconds of music; --plain runs the loop with
// each frame read back and saved before the next is drawn (RenderOut::Tuning::overlap off);
// --loop-only leaves out the fill count and the profiled run, --no-fill the fill count alone
// (--fill after --loop-only brings it back), --fill-only runs the fill count alone, and
// --fill-frames FROM TO too, printing the fill of frames FROM to TO one by one, and --fill-draws
// FROM TO each of their draws as well; --flush-interval
// MS sets the device's flush interval (Device::setFlushInterval; 0 flushes only where GL must);
// --keep-frames DIR writes the loop's frames into DIR
// (frame00001.jpg, ...) and keeps them, with pixels.txt beside them: a checksum of each frame's
// pixels as drawn, before the JPEG (reading them back slows the loop: its figures are then not
// timings). Two builds that draw the same pixels write the same files. --raw-every N with it
// also keeps every Nth frame's pixels as frameNNNNN.ppm.
//
// Sections: set-up - the loop - the profiled run - the fill count - the report.

#include "app/Midi.h"
#include "app/MidiPort.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/Image.h"
#include "core/MathHelpers.h"
#include "platform/gfx/Device.h"
#include "production/Cube.h"
#include "production/CubeFactory.h"
#include "production/FrameProfile.h"
#include "production/SectionRunState.h"
#include "production/ShowProgress.h"
#include "render/EngineContext.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"
#include "platform/os/SystemMemory.h"
#include "scene/mesh/RM_Texture.h"
#include "tests/support/AppHarness.h"
#include "tests/support/RendererTestAccess.h"
#include "tests/support/TempDirectory.h"

#include <epoxy/gl.h>

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kSettleSeconds = 0.5;
constexpr double kStretchSeconds = 2.0;
constexpr int kSectionCount = Cube::SECTION_COUNT;

// --flush-interval: the device's flush interval for every run (negative: the device's own).
double flushInterval = -1.0;

double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// --- set-up --------------------------------------------------------------------------------

// The bundled configuration's render-out settings.
struct Show {
    int rate = 25;
    int width = 640;
    int height = 480;
    int quality = 90;
    bool glow = true;
    // Off (--plain): each frame read back and saved before the next is drawn.
    bool overlap = true;
};

class Run {
public:
    // prefix: where the frames go, their file names without the number.
    Run(const std::string& prefix, Show& show)
    {
        harness.setUpProgram();
        // Each run starts as a new process would.
        sectionRunState = SectionRunState();
        showProgress = ShowProgress();
        engineContext.getFaders().setSize(0);
        engineSrand(1);
        Application::registerMode(1, &createCube);
        previousTextures = RM_Texture::setGlobal(&textures);
        const std::string bundled = readWholeFile(DATAGEN_CONFIG);
        harness.configure(bundled);
        show.rate = demoConfig.getInt("frameRate");
        show.width = demoConfig.getInt("renderOutX");
        show.height = demoConfig.getInt("renderOutY");
        show.quality = demoConfig.getInt("jpegQuality");
        show.glow = demoConfig.getBool("isGlow");
        const int windowWidth = demoConfig.getInt("screenWidth");
        const int windowHeight = demoConfig.getInt("screenHeight");
        harness.configure("renderOut true\njpegPrefix \"" + prefix + "\"\n" + bundled);
        harness.glow = show.glow;
        harness.renderOutTuning.overlap = show.overlap;
        const double t0 = seconds();
        harness.start(windowWidth, windowHeight);
        startSeconds = seconds() - t0;
        if (flushInterval >= 0.0 && harness.app && harness.app->getRenderer())
            RendererTestAccess::device(harness.app->getRenderer())->setFlushInterval(flushInterval);
    }
    ~Run()
    {
        textures.clear();
        harness.tearDownProgram();
        Application::registerMode(1, nullptr);
        RM_Texture::setGlobal(previousTextures);
    }
    bool ok() const { return harness.app && harness.app->getMainPart() && harness.app->isRenderingOut(); }
    Application& app() { return *harness.app; }
    Cube& production() { return *static_cast<Cube*>(harness.app->getMainPart()); }

    AppHarness harness;
    RM_Texture textures;
    RM_Texture* previousTextures = nullptr;
    double startSeconds = 0.0;
};

// --- the loop ------------------------------------------------------------------------------

struct LoopResult {
    double startSeconds = 0.0;
    double wallSeconds = 0.0;
    int frames = 0;
    double musicEnd = 0.0;
    double sectionSeconds[kSectionCount] = {};
    int sectionFrames[kSectionCount] = {};
    // Processor seconds: the drawing thread's, the rasteriser's threads' together.
    double sectionMainCpu[kSectionCount] = {};
    double sectionRasterCpu[kSectionCount] = {};
};

// Processor seconds of the calling thread, and of the rasteriser's threads together (the
// process's threads whose name starts with "llvmpipe", from /proc, in clock ticks).
struct CpuClock {
    double thread = 0.0;
    double raster = 0.0;
};

CpuClock cpuNow()
{
    CpuClock c;
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    c.thread = double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
    static const double tick = 1.0 / double(sysconf(_SC_CLK_TCK));
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return c;
    while (dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.')
            continue;
        const std::string base = std::string("/proc/self/task/") + e->d_name;
        const std::string name = readWholeFile(base + "/comm");
        if (name.compare(0, 8, "llvmpipe") != 0)
            continue;
        const std::string stat = readWholeFile(base + "/stat");
        // Fields after the name in parentheses: state is field 3, utime 14, stime 15.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        unsigned long long utime = 0, stime = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                        &stime) == 2)
            c.raster += double(utime + stime) * tick;
    }
    closedir(tasks);
    return c;
}

// --raw-every N: every Nth kept frame's pixels also go into frameNNNNN.ppm (0: none), so that
// two drivers' frames compare pixel by pixel without the JPEG's own error.
int rawEvery = 0;

// The picture as a binary PPM (the pixels are 0xAARRGGBB, row 0 at the top).
void writePpm(const std::string& fileName, const Image& picture)
{
    std::FILE* f = std::fopen(fileName.c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", picture.getWidth(), picture.getHeight());
    const std::size_t n = std::size_t(picture.getWidth()) * std::size_t(picture.getHeight());
    std::vector<unsigned char> rgb(n * 3);
    const std::uint32_t* p = picture.getPixels();
    for (std::size_t i = 0; i < n; ++i) {
        rgb[i * 3 + 0] = static_cast<unsigned char>(p[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(p[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(p[i]);
    }
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
}

// FNV-1a over a frame's pixels as the back buffer holds them after the present; rawName, when
// not empty, also gets them as a PPM.
std::uint64_t pixelChecksum(Renderer& renderer, const std::string& rawName)
{
    SmartPtr<Image> picture = renderer.getTarget()->getImage(0);
    std::uint64_t h = 1469598103934665603ull;
    if (!picture)
        return 0;
    if (!rawName.empty())
        writePpm(rawName, *picture);
    const std::uint32_t* p = picture->getPixels();
    const std::size_t n = std::size_t(picture->getWidth()) * std::size_t(picture->getHeight());
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// checksums: where each frame's pixel checksum goes, or null.
LoopResult timeLoop(const std::string& prefix, Show& show, int frameLimit, std::FILE* checksums)
{
    LoopResult result;
    Run run(prefix, show);
    if (!run.ok())
        return result;
    result.startSeconds = run.startSeconds;
    result.musicEnd = run.app().getRenderOut()->getEnd();
    const double t0 = seconds();
    double mark = t0;
    CpuClock cpuMark = cpuNow();
    while (result.frames < frameLimit && run.app().isRunning()) {
        run.harness.run(1);
        if (run.app().getFrameNumber() == result.frames)
            break; // the quit at the music's end was taken
        if (checksums) {
            const int number = result.frames + 1;
            char rawName[32] = "";
            if (rawEvery > 0 && number % rawEvery == 0)
                std::snprintf(rawName, sizeof rawName, "%05d.ppm", number);
            std::fprintf(checksums, "%05d %016llx\n", number,
                         static_cast<unsigned long long>(pixelChecksum(
                             *run.app().getRenderer(), rawName[0] ? prefix + rawName : std::string())));
        }
        const double now = seconds();
        const int section = run.production().getCurrentPart();
        const CpuClock cpu = cpuNow();
        result.sectionSeconds[section] += now - mark;
        result.sectionMainCpu[section] += cpu.thread - cpuMark.thread;
        result.sectionRasterCpu[section] += cpu.raster - cpuMark.raster;
        ++result.sectionFrames[section];
        ++result.frames;
        mark = now;
        cpuMark = cpu;
    }
    // The frames still being read back and saved belong to the run.
    run.harness.finish();
    result.wallSeconds = seconds() - t0;
    return result;
}

// --- the profiled run ----------------------------------------------------------------------

enum Step { POLL, UPDATE, END_SCENE, PRESENT, READ_BACK, JPEG, STEP_COUNT };
const char* const stepNames[STEP_COUNT] = {"MIDI poll", "update", "end of scene", "present", "read-back",
                                           "JPEG (scale + save)"};

struct Profile {
    double steps[STEP_COUNT] = {};
    double slots[FrameProfile::SLOT_COUNT] = {};
    int slotCalls[FrameProfile::SLOT_COUNT] = {};
    int frames = 0;
    // Per section: timed frames, their whole time and the part of it in the section, the
    // layers, the glow, and the read-back and JPEG.
    int sectionFrames[kSectionCount] = {};
    double sectionTotal[kSectionCount] = {};
    double sectionDraw[kSectionCount] = {};
    double sectionLayers[kSectionCount] = {};
    double sectionGlow[kSectionCount] = {};
    double sectionOut[kSectionCount] = {};
};

void waitForDevice() { glFinish(); }

double slotSum(FrameProfile::Slot from, FrameProfile::Slot to)
{
    double sum = 0.0;
    for (int s = from; s <= to; ++s)
        sum += FrameProfile::seconds(FrameProfile::Slot(s));
    return sum;
}

// Every frame as the application's loop makes it; the frames of each section's stretch are
// timed step by step with the device waited for, read back and saved.
Profile profileFrames(const TempDirectory& folder, Show& show, int frameLimit)
{
    Profile profile;
    Run run(folder.file("profiled/frame"), show);
    if (!run.ok())
        return profile;
    Application& app = run.app();
    Renderer& renderer = *app.getRenderer();
    Cube& production = run.production();
    Midi& midi = *app.getMidi();
    const double musicEnd = app.getRenderOut()->getEnd();
    Image frame;
    frame.allocate(show.width, show.height);
    FrameProfile::reset();
    int sectionSince[kSectionCount];
    for (int& n : sectionSince)
        n = -1;
    const int settle = int(kSettleSeconds * show.rate);
    const int stretch = int(kStretchSeconds * show.rate);
    int previousSection = -1;
    double mark = 0.0;
    auto lap = [&](Step step, bool timed) {
        if (!timed)
            return;
        waitForDevice();
        const double now = seconds();
        profile.steps[step] += now - mark;
        mark = now;
    };
    for (int n = 1; n <= frameLimit; ++n) {
        // Which section this frame shows is only known once it is drawn: the stretch of a
        // section is timed from its settleSeconds-th frame on, for stretch frames, in its
        // first appearance long enough.
        const int section = production.getCurrentPart();
        if (section != previousSection && sectionSince[section] < settle + stretch)
            sectionSince[section] = 0;
        previousSection = section;
        const bool timed = sectionSince[section] >= settle && sectionSince[section] < settle + stretch;
        if (timed) {
            waitForDevice();
            FrameProfile::setBoundaryHook(&waitForDevice);
        }
        const double frameStart = seconds();
        mark = frameStart;
        const double layersBefore = slotSum(FrameProfile::LAYER1, FrameProfile::LAYER_TEXT);
        const double sectionBefore = FrameProfile::seconds(FrameProfile::SECTION);
        const double glowBefore = FrameProfile::seconds(FrameProfile::GLOW);
        const double outBefore = profile.steps[READ_BACK] + profile.steps[JPEG];
        if (MidiPort* port = midi.getPort(0)) {
            port->update(true, true);
            for (int i = 0; i < MidiPort::kFaderCount; ++i)
                production.setFader(i, midi.getFader(0, i));
            production.setCurrentNote(midi.getCurrentNote());
            for (int i = 0; i < MidiPort::kNoteSlotCount; ++i)
                production.setNote(i, midi.getNoteState(i));
        }
        lap(POLL, timed);
        app.update();
        lap(UPDATE, timed);
        renderer.beginScene();
        FrameProfile::enable(timed);
        production.render(nullptr, 1);
        FrameProfile::enable(false);
        mark = seconds();
        renderer.endScene();
        lap(END_SCENE, timed);
        renderer.present();
        lap(PRESENT, timed);
        if (timed) {
            SmartPtr<Image> picture = renderer.getTarget()->getImage(0);
            lap(READ_BACK, true);
            frame.blitScaled(*picture, 0, 0, show.width, show.height);
            frame.writeJPGFile(app.getRenderOut()->frameFileName(n) + ".jpg", show.quality);
            lap(JPEG, true);
            FrameProfile::setBoundaryHook(nullptr);
            ++profile.frames;
            ++profile.sectionFrames[section];
            profile.sectionTotal[section] += seconds() - frameStart;
            profile.sectionDraw[section] += FrameProfile::seconds(FrameProfile::SECTION) - sectionBefore;
            profile.sectionLayers[section] += slotSum(FrameProfile::LAYER1, FrameProfile::LAYER_TEXT) - layersBefore;
            profile.sectionGlow[section] += FrameProfile::seconds(FrameProfile::GLOW) - glowBefore;
            profile.sectionOut[section] += profile.steps[READ_BACK] + profile.steps[JPEG] - outBefore;
        }
        ++sectionSince[section];
        if (musicEnd >= 0.0 && double(n - 1) / show.rate >= musicEnd)
            break;
    }
    for (int s = 0; s < FrameProfile::SLOT_COUNT; ++s) {
        profile.slots[s] = FrameProfile::seconds(FrameProfile::Slot(s));
        profile.slotCalls[s] = FrameProfile::calls(FrameProfile::Slot(s));
    }
    return profile;
}

// --- the fill count ------------------------------------------------------------------------

// Per section, summed over its frames: what the device's fill counting reports, and the
// fragments shaded (samples passed where GL counts no fragments) by who drew them.
struct FillResult {
    using Where = platform::FillCounts::Where;
    static constexpr int kWhere = platform::FillCounts::WHERE_COUNT;
    // The FrameProfile slots, and one more for the draws outside the production's render
    // (the depth-sorted blended ones at the end of the scene).
    static constexpr int kTagCount = FrameProfile::SLOT_COUNT + 1;

    int frames[kSectionCount] = {};
    double samples[kSectionCount][kWhere] = {};
    double shaded[kSectionCount][kWhere] = {};
    double draws[kSectionCount][kWhere] = {};
    double primitives[kSectionCount][kWhere] = {};
    // Triangles the production asked the renderer for (Renderer::facesDrawn), all targets.
    double asked[kSectionCount] = {};
    double emptyDraws[kSectionCount][kWhere] = {};
    double clears[kSectionCount][kWhere] = {};
    double cleared[kSectionCount][kWhere] = {};
    double targetChanges[kSectionCount] = {};
    double byTag[kSectionCount][kTagCount][kWhere] = {};
    bool hasShaded = false;
    double framePixels = 0.0;

    // The figure "filled" stands for: fragments shaded, or samples passed.
    double filled(int s, int where) const { return hasShaded ? shaded[s][where] : samples[s][where]; }
    double perFrame(double sum, int s) const { return frames[s] > 0 ? sum / frames[s] : 0.0; }
    // A per-frame sum in frames' pixels.
    double inFrames(double sum, int s) const { return framePixels > 0.0 ? perFrame(sum, s) / framePixels : 0.0; }
};

const char* tagName(int tag)
{
    return tag < FrameProfile::SLOT_COUNT ? FrameProfile::nameOf(FrameProfile::Slot(tag)) : "end of scene";
}

// One frame's fill by who drew it, a line.
void printFrameFill(int frame, int section, const platform::Device& device)
{
    const platform::FillCounts& f = device.lastFrameFill();
    const double pixels = double(f.backBufferPixels);
    double back[FillResult::kTagCount] = {};
    double other[FillResult::kTagCount] = {};
    for (const platform::DrawFill& d : device.lastFrameDraws()) {
        const int tag = d.tag < uint32_t(FillResult::kTagCount) ? int(d.tag) : FrameProfile::SLOT_COUNT;
        (d.backBuffer ? back : other)[tag] += double(f.hasShaded ? d.shaded : d.samples) / pixels;
    }
    std::printf("  frame %5d Part%-3d draws %4u", frame, section + 1,
                f.draws[platform::FillCounts::BACK_BUFFER] + f.draws[platform::FillCounts::OTHER_TARGETS]);
    for (int t = 0; t < FillResult::kTagCount; ++t)
        if (back[t] + other[t] > 0.0)
            std::printf("  %s %.3f/%.3f", tagName(t), back[t], other[t]);
    std::printf("\n");
}

// Every draw of the last frame, a line each, in the order drawn.
void printFrameDraws(const platform::Device& device)
{
    const platform::FillCounts& f = device.lastFrameFill();
    int i = 0;
    for (const platform::DrawFill& d : device.lastFrameDraws()) {
        const int tag = d.tag < uint32_t(FillResult::kTagCount) ? int(d.tag) : FrameProfile::SLOT_COUNT;
        std::printf("    draw %4d  %-12s %-13s samples passed %8u (%6.3f frames)  fragments shaded %8u\n", i++,
                    tagName(tag), d.backBuffer ? "back buffer" : "other target", d.samples,
                    double(d.samples) / double(f.backBufferPixels), d.shaded);
    }
}

// Every frame as the application's loop makes it, each counted by the device; the frames from
// frame `detailFrom` to `detailTo` are printed one by one (and their draws, with `draws`).
FillResult countFill(const TempDirectory& folder, Show& show, int frameLimit, int detailFrom, int detailTo,
                     bool draws)
{
    FillResult result;
    Run run(folder.file("filled/frame"), show);
    if (!run.ok())
        return result;
    platform::Device* device = RendererTestAccess::device(run.app().getRenderer());
    device->setFillCounting(true);
    // Each draw is tagged with the slot open when it is asked for.
    device->setCallHook([device](platform::DeviceCall call, uint32_t, uint32_t, uint32_t) {
        if (call == platform::DeviceCall::DrawIndexedPrimitive || call == platform::DeviceCall::DrawPrimitive)
            device->setFillTag(uint32_t(FrameProfile::innermost()));
    });
    FrameProfile::enable(true);
    int frames = 0;
    while (frames < frameLimit && run.app().isRunning()) {
        run.harness.run(1);
        if (run.app().getFrameNumber() == frames)
            break;
        ++frames;
        const int s = run.production().getCurrentPart();
        if (frames >= detailFrom && frames <= detailTo) {
            printFrameFill(frames, s, *device);
            if (draws)
                printFrameDraws(*device);
        }
        const platform::FillCounts& f = device->lastFrameFill();
        ++result.frames[s];
        for (int w = 0; w < FillResult::kWhere; ++w) {
            result.samples[s][w] += double(f.samples[w]);
            result.shaded[s][w] += double(f.shaded[w]);
            result.draws[s][w] += f.draws[w];
            result.primitives[s][w] += double(f.primitives[w]);
            result.emptyDraws[s][w] += f.emptyDraws[w];
            result.clears[s][w] += f.clears[w];
            result.cleared[s][w] += double(f.cleared[w]);
        }
        result.targetChanges[s] += f.targetChanges;
        result.asked[s] += Renderer::facesDrawn;
        result.hasShaded = f.hasShaded;
        result.framePixels = double(f.backBufferPixels);
        for (const platform::DrawFill& d : device->lastFrameDraws()) {
            const int tag = d.tag < uint32_t(FillResult::kTagCount) ? int(d.tag) : FrameProfile::SLOT_COUNT;
            const int w = d.backBuffer ? platform::FillCounts::BACK_BUFFER : platform::FillCounts::OTHER_TARGETS;
            result.byTag[s][tag][w] += double(f.hasShaded ? d.shaded : d.samples);
        }
    }
    FrameProfile::enable(false);
    device->setCallHook(nullptr);
    device->setFillCounting(false);
    run.harness.finish();
    return result;
}

// --- the report ----------------------------------------------------------------------------

double factor(double musicSeconds, double wallSeconds)
{
    return wallSeconds > 0.0 ? musicSeconds / wallSeconds : 0.0;
}

// fill: the counted frames' figures, or null.
void printLoop(const LoopResult& r, const Show& show, const FillResult* fill)
{
    const double music = r.frames / double(show.rate);
    std::printf("the application's loop: %d frames (%.1f s of music; the music ends at %.2f s) in %.1f s wall\n",
                r.frames, music, r.musicEnd, r.wallSeconds);
    std::printf("  realtime factor %.2f (start-up %.1f s before it)\n", factor(music, r.wallSeconds), r.startSeconds);
    std::printf("  (cpu ms/frame: the drawing thread's processor time + the rasteriser's threads' together, per\n"
                "  frame: figures that a busy machine disturbs less than the wall clock)\n");
    if (fill)
        std::printf("  by section (frames showing it), with the pixels filled per frame in frames of %.0f "
                    "pixels (%s; all targets, the back buffer alone):\n",
                    fill->framePixels, fill->hasShaded ? "fragments shaded" : "samples passed");
    else
        std::printf("  by section (frames showing it):\n");
    for (int s = 0; s < kSectionCount; ++s) {
        if (r.sectionFrames[s] == 0)
            continue;
        const double perFrame = 1000.0 / r.sectionFrames[s];
        std::printf("    Part%-3d %5d frames  realtime factor %5.2f  cpu ms/frame %5.1f + %5.1f", s + 1,
                    r.sectionFrames[s], factor(r.sectionFrames[s] / double(show.rate), r.sectionSeconds[s]),
                    perFrame * r.sectionMainCpu[s], perFrame * r.sectionRasterCpu[s]);
        if (fill && fill->frames[s] > 0) {
            const double back = fill->inFrames(fill->filled(s, platform::FillCounts::BACK_BUFFER), s);
            const double other = fill->inFrames(fill->filled(s, platform::FillCounts::OTHER_TARGETS), s);
            std::printf("  filled %5.2f frames (back buffer %5.2f)", back + other, back);
        }
        std::printf("\n");
    }
}

void printFill(const FillResult& f)
{
    using platform::FillCounts;
    std::printf("fill per frame, counted over every frame of each section, in frames of %.0f pixels: samples "
                "passed and %s, on the back buffer and on the other targets; clears (their pixels in frames), "
                "draws (those that passed no sample), target changes:\n",
                f.framePixels, f.hasShaded ? "fragments shaded" : "(no count of fragments shaded)");
    std::printf("              back: passed shaded  other: passed shaded   clears          draws           "
                "changes\n");
    for (int s = 0; s < kSectionCount; ++s) {
        if (f.frames[s] == 0)
            continue;
        const int b = FillCounts::BACK_BUFFER, o = FillCounts::OTHER_TARGETS;
        std::printf("    Part%-3d       %6.2f %6.2f        %6.2f %6.2f  %5.1f (%5.2f)  %6.1f (%5.1f)  %5.1f\n", s + 1,
                    f.inFrames(f.samples[s][b], s), f.inFrames(f.shaded[s][b], s), f.inFrames(f.samples[s][o], s),
                    f.inFrames(f.shaded[s][o], s), f.perFrame(f.clears[s][b] + f.clears[s][o], s),
                    f.inFrames(f.cleared[s][b] + f.cleared[s][o], s), f.perFrame(f.draws[s][b] + f.draws[s][o], s),
                    f.perFrame(f.emptyDraws[s][b] + f.emptyDraws[s][o], s), f.perFrame(f.targetChanges[s], s));
    }
    std::printf("  triangles per frame: asked of the renderer, handed to the device (all targets, thousands):\n");
    for (int s = 0; s < kSectionCount; ++s) {
        if (f.frames[s] == 0)
            continue;
        std::printf("    Part%-3d %8.1f %8.1f\n", s + 1, f.perFrame(f.asked[s], s) / 1000.0,
                    f.perFrame(f.primitives[s][FillCounts::BACK_BUFFER] + f.primitives[s][FillCounts::OTHER_TARGETS], s) /
                        1000.0);
    }
    std::printf("  filled per frame by who drew (back buffer / other targets, in frames; shares under 0.02 left "
                "out):\n");
    for (int s = 0; s < kSectionCount; ++s) {
        if (f.frames[s] == 0)
            continue;
        std::printf("    Part%-3d", s + 1);
        for (int t = 0; t < FillResult::kTagCount; ++t) {
            const double back = f.inFrames(f.byTag[s][t][FillCounts::BACK_BUFFER], s);
            const double other = f.inFrames(f.byTag[s][t][FillCounts::OTHER_TARGETS], s);
            if (back + other < 0.02)
                continue;
            std::printf("  %s %.2f/%.2f", tagName(t), back, other);
        }
        std::printf("\n");
    }
}

void printProfile(const Profile& p, const Show& show)
{
    std::printf("per-frame profile, mean ms over %d frames of the sections' stretches (device waited at every "
                "boundary; read-back and JPEG each alone):\n",
                p.frames);
    double total = 0.0;
    auto line = [&](const char* name, double secondsSum, int calls) {
        const double ms = 1000.0 * secondsSum / p.frames;
        total += ms;
        std::printf("  %-22s %7.3f ms", name, ms);
        if (calls >= 0)
            std::printf("   (%d calls)", calls);
        std::printf("\n");
    };
    line(stepNames[POLL], p.steps[POLL], -1);
    line(stepNames[UPDATE], p.steps[UPDATE], -1);
    for (int s = 0; s < FrameProfile::SLOT_COUNT; ++s)
        line(FrameProfile::nameOf(FrameProfile::Slot(s)), p.slots[s], p.slotCalls[s]);
    for (int s = END_SCENE; s < STEP_COUNT; ++s)
        line(stepNames[s], p.steps[s], -1);
    std::printf("  %-22s %7.3f ms (one after another: realtime factor %.2f)\n", "total", total,
                total > 0.0 ? 1000.0 / show.rate / total : 0.0);
    std::printf("  by section, mean ms:  frames   whole  section  layers    glow  read-back+JPEG\n");
    for (int s = 0; s < kSectionCount; ++s) {
        const int n = p.sectionFrames[s];
        if (n == 0)
            continue;
        std::printf("    Part%-3d          %6d %7.2f %8.2f %7.2f %7.2f %9.2f\n", s + 1, n,
                    1000.0 * p.sectionTotal[s] / n, 1000.0 * p.sectionDraw[s] / n, 1000.0 * p.sectionLayers[s] / n,
                    1000.0 * p.sectionGlow[s] / n, 1000.0 * p.sectionOut[s] / n);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The heap as the program sets it up at its start.
    platform::keepFreedHeap();
    double limitSeconds = 1e9;
    Show show;
    bool profiled = true;
    bool counted = true;
    bool fillOnly = false;
    int detailFrom = 0;
    int detailTo = -1;
    bool detailDraws = false;
    std::string keptFolder;
    for (int i = 1; i < argc; ++i) {
        const bool valued = i + 1 < argc;
        if (std::strcmp(argv[i], "--seconds") == 0 && valued)
            limitSeconds = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--keep-frames") == 0 && valued)
            keptFolder = argv[i + 1];
        else if (std::strcmp(argv[i], "--raw-every") == 0 && valued)
            rawEvery = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--flush-interval") == 0 && valued)
            flushInterval = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--plain") == 0)
            show.overlap = false;
        else if (std::strcmp(argv[i], "--loop-only") == 0)
            profiled = counted = false;
        else if (std::strcmp(argv[i], "--no-fill") == 0)
            counted = false;
        else if (std::strcmp(argv[i], "--fill") == 0)
            counted = true;
        else if (std::strcmp(argv[i], "--fill-only") == 0)
            fillOnly = true;
        else if ((std::strcmp(argv[i], "--fill-frames") == 0 || std::strcmp(argv[i], "--fill-draws") == 0) &&
                 i + 2 < argc) {
            fillOnly = true;
            detailFrom = std::atoi(argv[i + 1]);
            detailTo = std::atoi(argv[i + 2]);
            detailDraws = std::strcmp(argv[i], "--fill-draws") == 0;
        }
    }
    TempDirectory folder;
    baseDirectory = DATAGEN_TREE;
    std::FILE* checksums = nullptr;
    if (!keptFolder.empty()) {
        if (keptFolder.back() != '/')
            keptFolder += '/';
        checksums = std::fopen((keptFolder + "pixels.txt").c_str(), "w");
        if (!checksums) {
            std::printf("cannot write %spixels.txt (the folder must exist)\n", keptFolder.c_str());
            return 1;
        }
    }
    const int limit = limitSeconds < 1e8 ? int(limitSeconds * show.rate) : 1 << 30;
    if (fillOnly) {
        const FillResult fill = countFill(folder, show, limit, detailFrom, detailTo, detailDraws);
        printFill(fill);
        return 0;
    }
    const LoopResult loop =
        timeLoop(checksums ? keptFolder + "frame" : folder.file("loop/frame"), show, limit, checksums);
    if (checksums)
        std::fclose(checksums);
    if (loop.frames == 0) {
        std::printf("the run did not start; is the data set built?\n");
        return 1;
    }
    FillResult fill;
    if (counted)
        fill = countFill(folder, show, limit, 0, -1, false);
    std::printf("production render-out of the bundled show: %d x %d at %d frames a second, JPEG quality %d, glow %s\n",
                show.width, show.height, show.rate, show.quality, show.glow ? "on" : "off");
    std::printf("frames read back and saved %s\n", show.overlap ? "while the next is drawn" : "before the next is drawn");
    printLoop(loop, show, counted ? &fill : nullptr);
    if (counted)
        printFill(fill);
    if (!profiled)
        return 0;
    const Profile p = profileFrames(folder, show, limit);
    if (p.frames == 0)
        return 1;
    printProfile(p, show);
    return 0;
}
