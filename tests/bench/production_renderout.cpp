// Timed run: the bundled show rendered out as the program renders it with the bundled
// configuration (the glow as isGlow says, 640 x 480, the frame rate and JPEG quality of
// data/demo.cfg), on the offscreen software context and the data set the build wrote.
//
// Printed:
// - the application's own loop over the whole performance (it ends at the music's end): the
//   realtime factor (music seconds / wall seconds), overall and for the frames of each
//   section, and the wall time of the start-up;
// - a per-frame profile (mean ms) of a second run whose frames are timed step by step with the
//   device waited for at every boundary, over a stretch of each section (its first
//   stretchSeconds once it has been on for settleSeconds; the frames between are drawn
//   untimed): the MIDI poll, the update, the production's own work, the section, each layer
//   (its re-renders of the production apart), the glow, the end of the scene, the present,
//   the read-back and the JPEG (scaling, encoding and the safe write). The loop overlaps the
//   last two with the next frame; the profile shows each alone.
//
// Arguments: --seconds N stops both runs after N seconds of music; --plain runs the loop with
// each frame read back and saved before the next is drawn (RenderOut::Tuning::overlap off);
// --loop-only leaves out the profiled run.
//
// Sections: set-up - the loop - the profiled run - the report.

#include "app/Midi.h"
#include "app/MidiPort.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/Image.h"
#include "core/MathHelpers.h"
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
#include "tests/support/TempDirectory.h"

#include <epoxy/gl.h>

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
    Run(const TempDirectory& folder, const std::string& name, Show& show)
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
        harness.configure("renderOut true\njpegPrefix \"" + folder.file(name + "/frame") + "\"\n" + bundled);
        harness.glow = show.glow;
        harness.renderOutTuning.overlap = show.overlap;
        const double t0 = seconds();
        harness.start(windowWidth, windowHeight);
        startSeconds = seconds() - t0;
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
};

LoopResult timeLoop(const TempDirectory& folder, Show& show, int frameLimit)
{
    LoopResult result;
    Run run(folder, "loop", show);
    if (!run.ok())
        return result;
    result.startSeconds = run.startSeconds;
    result.musicEnd = run.app().getRenderOut()->getEnd();
    const double t0 = seconds();
    double mark = t0;
    while (result.frames < frameLimit && run.app().isRunning()) {
        run.harness.run(1);
        if (run.app().getFrameNumber() == result.frames)
            break; // the quit at the music's end was taken
        const double now = seconds();
        const int section = run.production().getCurrentPart();
        result.sectionSeconds[section] += now - mark;
        ++result.sectionFrames[section];
        ++result.frames;
        mark = now;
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
    Run run(folder, "profiled", show);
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

// --- the report ----------------------------------------------------------------------------

double factor(double musicSeconds, double wallSeconds)
{
    return wallSeconds > 0.0 ? musicSeconds / wallSeconds : 0.0;
}

void printLoop(const LoopResult& r, const Show& show)
{
    const double music = r.frames / double(show.rate);
    std::printf("the application's loop: %d frames (%.1f s of music; the music ends at %.2f s) in %.1f s wall\n",
                r.frames, music, r.musicEnd, r.wallSeconds);
    std::printf("  realtime factor %.2f (start-up %.1f s before it)\n", factor(music, r.wallSeconds), r.startSeconds);
    std::printf("  by section (frames showing it):\n");
    for (int s = 0; s < kSectionCount; ++s) {
        if (r.sectionFrames[s] == 0)
            continue;
        std::printf("    Part%-3d %5d frames  realtime factor %5.2f\n", s + 1, r.sectionFrames[s],
                    factor(r.sectionFrames[s] / double(show.rate), r.sectionSeconds[s]));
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
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            limitSeconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--plain") == 0)
            show.overlap = false;
    }
    TempDirectory folder;
    baseDirectory = DATAGEN_TREE;
    const int limit = limitSeconds < 1e8 ? int(limitSeconds * show.rate) : 1 << 30;
    const LoopResult loop = timeLoop(folder, show, limit);
    if (loop.frames == 0) {
        std::printf("the run did not start; is the data set built?\n");
        return 1;
    }
    std::printf("production render-out of the bundled show: %d x %d at %d frames a second, JPEG quality %d, glow %s\n",
                show.width, show.height, show.rate, show.quality, show.glow ? "on" : "off");
    std::printf("frames read back and saved %s\n", show.overlap ? "while the next is drawn" : "before the next is drawn");
    printLoop(loop, show);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--loop-only") == 0)
            return 0;
    }
    const Profile p = profileFrames(folder, show, limit);
    if (p.frames == 0)
        return 1;
    printProfile(p, show);
    return 0;
}
