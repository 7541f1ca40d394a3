// Timed run: the first 20 s of the bundled performance played by the production and rendered
// out at 640 x 480 through the JPEG writer, on the offscreen software context and the data set
// the build wrote. Printed: the realtime factor (music seconds / wall seconds) of the
// application's own loop, the same run with noRender as the baseline, their ratio, and a
// per-frame profile (mean ms) of a third run whose frame steps are timed one by one, the
// device waited for at every boundary: the MIDI poll, the update, the production's own work,
// the section, each layer (its re-renders of the production apart), the glow, the end of the
// scene, the present, the read-back and the JPEG (scaling and the safe write).
//
// Sections: set-up - the loop runs - the profiled run - the report.

#include "app/Midi.h"
#include "app/MidiPort.h"
#include "core/FileIO.h"
#include "core/Image.h"
#include "production/Cube.h"
#include "production/FrameProfile.h"
#include "production/SectionRunState.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"
#include "tests/support/AppHarness.h"
#include "tests/support/TempDirectory.h"

#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kRate = 25;
constexpr double kMusicSeconds = 20.0;
constexpr int kFrames = int(kMusicSeconds * kRate);
constexpr int kWidth = 640;
constexpr int kHeight = 480;

double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// --- set-up --------------------------------------------------------------------------------

class Run {
public:
    Run(const TempDirectory& folder, const std::string& name, bool noRender)
    {
        harness.setUpProgram();
        // Each run starts as a new process would.
        sectionRunState = SectionRunState();
        Application::registerMode(1, &Cube::create);
        previousTextures = RM_Texture::setGlobal(&textures);
        const std::string keys = "renderOut true\nframeRate " + std::to_string(kRate) + "\nrenderOutX " +
                                 std::to_string(kWidth) + "\nrenderOutY " + std::to_string(kHeight) +
                                 "\njpegPrefix \"" + folder.file(name + "/frame") + "\"\nnoRender " +
                                 (noRender ? "true" : "false") + "\n";
        harness.configure(keys + readWholeFile(DATAGEN_CONFIG));
        const double t0 = seconds();
        harness.start(kWidth, kHeight);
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

    AppHarness harness;
    RM_Texture textures;
    RM_Texture* previousTextures = nullptr;
    double startSeconds = 0.0;
};

// --- the loop runs -------------------------------------------------------------------------

struct LoopResult {
    double startSeconds = 0.0;
    double wallSeconds = 0.0;
    int frames = 0;
};

LoopResult timeLoop(const TempDirectory& folder, const char* name, bool noRender)
{
    LoopResult result;
    Run run(folder, name, noRender);
    if (!run.ok())
        return result;
    result.startSeconds = run.startSeconds;
    const double t0 = seconds();
    result.frames = run.harness.run(kFrames);
    result.wallSeconds = seconds() - t0;
    return result;
}

// --- the profiled run ----------------------------------------------------------------------

enum Step { POLL, UPDATE, END_SCENE, PRESENT, READ_BACK, JPEG, STEP_COUNT };
const char* const stepNames[STEP_COUNT] = {"MIDI poll", "update", "end of scene", "present", "read-back",
                                           "JPEG (scale + write)"};

struct Profile {
    double steps[STEP_COUNT] = {};
    double slots[FrameProfile::SLOT_COUNT] = {};
    int slotCalls[FrameProfile::SLOT_COUNT] = {};
    int frames = 0;
};

void waitForDevice() { glFinish(); }

// One frame as the application's loop makes it, each step timed with the device waited for.
Profile profileFrames(const TempDirectory& folder)
{
    Profile profile;
    Run run(folder, "profiled", false);
    if (!run.ok())
        return profile;
    Application& app = run.app();
    Renderer& renderer = *app.getRenderer();
    MainPart& production = *app.getMainPart();
    Midi& midi = *app.getMidi();
    Image frame;
    frame.allocate(kWidth, kHeight);
    FrameProfile::reset();
    FrameProfile::setBoundaryHook(&waitForDevice);
    double mark = 0.0;
    auto lap = [&](Step step) {
        waitForDevice();
        const double now = seconds();
        profile.steps[step] += now - mark;
        mark = now;
    };
    for (int n = 1; n <= kFrames; ++n) {
        waitForDevice();
        mark = seconds();
        if (MidiPort* port = midi.getPort(0)) {
            port->update(true, true);
            for (int i = 0; i < MidiPort::faderCount; ++i)
                production.setFader(i, midi.getFader(0, i));
            production.setCurrentNote(midi.getCurrentNote());
            for (int i = 0; i < MidiPort::noteSlotCount; ++i)
                production.setNote(i, midi.getNoteState(i));
        }
        lap(POLL);
        app.update();
        lap(UPDATE);
        renderer.beginScene();
        FrameProfile::enable(true);
        production.render(nullptr, 1);
        FrameProfile::enable(false);
        mark = seconds();
        renderer.endScene();
        lap(END_SCENE);
        renderer.present();
        lap(PRESENT);
        SmartPtr<Image> picture = renderer.getTarget()->getImage(0);
        lap(READ_BACK);
        frame.blitScaled(*picture, 0, 0, kWidth, kHeight);
        frame.saveJPG(app.getFrameFileName(n), 90);
        lap(JPEG);
        ++profile.frames;
    }
    FrameProfile::setBoundaryHook(nullptr);
    for (int s = 0; s < FrameProfile::SLOT_COUNT; ++s) {
        profile.slots[s] = FrameProfile::seconds(FrameProfile::Slot(s));
        profile.slotCalls[s] = FrameProfile::calls(FrameProfile::Slot(s));
    }
    return profile;
}

// --- the report ----------------------------------------------------------------------------

void printLoop(const char* name, const LoopResult& r)
{
    const double factor = r.wallSeconds > 0.0 ? (r.frames / double(kRate)) / r.wallSeconds : 0.0;
    std::printf("  %-12s %3d frames in %6.2f s wall: realtime factor %5.2f (start-up %.2f s)\n", name, r.frames,
                r.wallSeconds, factor, r.startSeconds);
}

} // namespace

int main()
{
    TempDirectory folder;
    baseDirectory = DATAGEN_TREE;
    std::printf("production render-out: the first %.0f s of the bundled performance, %d x %d at %d frames a second\n",
                kMusicSeconds, kWidth, kHeight, kRate);
    const LoopResult rendered = timeLoop(folder, "rendered", false);
    const LoopResult baseline = timeLoop(folder, "norender", true);
    if (rendered.frames != kFrames || baseline.frames != kFrames) {
        std::printf("the run stopped early (%d and %d frames); is the data set built?\n", rendered.frames,
                    baseline.frames);
        return 1;
    }
    printLoop("rendered", rendered);
    printLoop("noRender", baseline);
    std::printf("  ratio rendered / noRender wall time = %.2fx\n", rendered.wallSeconds / baseline.wallSeconds);

    const Profile p = profileFrames(folder);
    if (p.frames == 0)
        return 1;
    std::printf("per-frame profile, mean ms over %d frames (device waited at every boundary):\n", p.frames);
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
    std::printf("  %-22s %7.3f ms (profiled realtime factor %.2f)\n", "total", total,
                total > 0.0 ? 1000.0 / kRate / total : 0.0);
    return 0;
}
