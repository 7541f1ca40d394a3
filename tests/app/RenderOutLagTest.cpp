// How far render-out's saving may fall behind its drawing: the budget of frames waiting, the
// writer that keeps to it, and a stop that saves what waits and nothing beyond it.
#include "app/FrameWriter.h"
#include "app/ProgramState.h"
#include "app/RenderOutBudget.h"
#include "core/Image.h"
#include "core/SafeFile.h"
#include "tests/app/AppFixture.h"
#include "tests/support/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct BudgetRow {
    int width, height;
    bool overlap;
    std::uint64_t lagBytes;
    int lag, writer, pending;
};

// Saves are held back, frame n until the writer has made n writes wait for room: the saving
// is as slow against the drawing as it can be, and a writer that never refuses a frame is
// held until the test lets go.
std::atomic<const FrameWriter*> gatedWriter{nullptr};
std::atomic<bool> gateOpen{false};

int frameNumberOf(const char* target)
{
    const char* jpg = std::strstr(target, ".jpg");
    if (!jpg || jpg - target < 5)
        return 0;
    return std::atoi(std::string(jpg - 5, 5).c_str());
}

int holdUntilRoomWaits(SafeFile::Step step, const char* target)
{
    if (step != SafeFile::Step::Create)
        return 0;
    const int n = frameNumberOf(target);
    while (!gateOpen.load()) {
        const FrameWriter* writer = gatedWriter.load();
        if (writer && writer->getCounters().roomWaits >= n)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

class GatedSaves {
public:
    explicit GatedSaves(const FrameWriter* writer)
    {
        gateOpen = false;
        gatedWriter = writer;
        SafeFile::setStepHook(holdUntilRoomWaits);
    }
    ~GatedSaves()
    {
        open();
        SafeFile::setStepHook(nullptr);
        gatedWriter = nullptr;
    }
    void open() { gateOpen = true; }
};

std::string frameFile(int n)
{
    std::string digits = std::to_string(n);
    return "frame" + std::string(5 - digits.size(), '0') + digits + ".jpg";
}

// A mode whose user presses Escape during frame Frames.
template <int Frames>
class EscapeDuringFrame : public TestMainPart {
public:
    using TestMainPart::TestMainPart;
    void update(double dt) override
    {
        TestMainPart::update(dt);
        if (steps.size() == std::size_t(Frames))
            sdlInput::key(sdlInput::windowId(programState.application->getWindow()), SDLK_ESCAPE,
                          SDL_SCANCODE_ESCAPE, true);
    }
};

} // namespace

// The frames waiting to be saved keep within the byte budget (or are one frame, when one is
// larger); small frames keep the full overlap, one read-back and three for the writer.
TEST(RenderOutBudgetTest, FramesWaitingKeepToTheByteBudget)
{
    const std::uint64_t defaultLag = RenderOutBudget::kLagBytes;
    const BudgetRow rows[] = {
        {640, 480, true, defaultLag, 4, 3, 1},
        {3840, 2160, true, defaultLag, 4, 3, 1},
        {8000, 5000, true, defaultLag, 3, 2, 1},
        {8192, 8192, true, defaultLag, 2, 1, 1},
        {10000, 10000, true, defaultLag, 1, 1, 0},
        {20000, 20000, true, defaultLag, 1, 1, 0},
        {60000, 60000, true, defaultLag, 1, 1, 0},
        {640, 480, false, defaultLag, 1, 0, 0},
        {20000, 20000, false, defaultLag, 1, 0, 0},
        {32, 24, true, 2 * 32 * 24 * 4, 2, 1, 1},
        {32, 24, true, 2 * 32 * 24 * 4 - 1, 1, 1, 0},
    };
    for (const BudgetRow& r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + " x " + std::to_string(r.height) + (r.overlap ? "" : " plain"));
        const RenderOutBudget budget(r.width, r.height, 640, 480, r.overlap, r.lagBytes);
        EXPECT_EQ(budget.frameBytes(), std::uint64_t(r.width) * std::uint64_t(r.height) * 4u);
        EXPECT_EQ(budget.lagFrames(), r.lag);
        EXPECT_EQ(budget.writerFrames(), r.writer);
        EXPECT_EQ(budget.pendingReads(), r.pending);
        EXPECT_EQ(budget.heldFrames(), std::max(r.writer, 1));
        const std::uint64_t frames = std::uint64_t(budget.lagFrames()) * budget.frameBytes();
        EXPECT_LE(frames, std::max(budget.frameBytes(), r.lagBytes)) << "the work a stop leaves";
        // Every frame held, and the read-back's pictures of the window, are counted.
        EXPECT_GE(budget.totalBytes(), std::uint64_t(budget.heldFrames()) * budget.frameBytes() +
                                           std::uint64_t(RenderOutBudget::kReadBackFrames) * 640u * 480u * 4u);
    }
}

// With 22 GB free, a 60000 x 60000 frame (13.4 GB) fits the memory once but not the run that
// holds it: the start refuses it. 20000 x 20000 runs.
TEST(RenderOutBudgetTest, AHugeFrameIsRefusedByWhatTheRunHoldsNotByOneFrame)
{
    const std::uint64_t freeBytes = std::uint64_t(22) << 30;
    const RenderOutBudget huge(60000, 60000, 640, 480, true);
    EXPECT_LT(huge.frameBytes(), freeBytes);
    EXPECT_GT(huge.totalBytes(), RenderOutBudget::allowance(freeBytes));
    const RenderOutBudget large(20000, 20000, 640, 480, true);
    EXPECT_LE(large.totalBytes(), RenderOutBudget::allowance(freeBytes));
    // The encoder's buffers are rows, not a second picture.
    EXPECT_LT(Image::jpegWriteBytes(60000, 60000) - Image::jpegWriteBytes(60000, 1), 60000u * 60000u);
}

// The writer never holds more frames than its queue, makes no more pictures than that, and a
// write waits for room when it is full; every frame is still saved, in order.
TEST(FrameWriterTest, HoldsNoMoreFramesThanItsQueue)
{
    for (int queueLength : {0, 1, 2, 3}) {
        SCOPED_TRACE("queue " + std::to_string(queueLength));
        TempDirectory temp;
        FrameWriterDesc desc;
        desc.prefix = (temp.path() + "frame").c_str();
        desc.width = 8;
        desc.height = 8;
        desc.queueLength = queueLength;
        Image picture;
        picture.allocate(4, 4);
        picture.fill(0xFF808080u);
        constexpr int kFrames = 7;
        {
            FrameWriter writer(desc);
            GatedSaves gate(&writer);
            if (queueLength == 0)
                gate.open(); // saved in write() itself: nothing to wait for
            for (int n = 1; n <= kFrames; ++n)
                writer.write(n, picture);
            gate.open();
            writer.drain();
            const FrameWriter::Counters counted = writer.getCounters();
            EXPECT_EQ(counted.written, kFrames);
            EXPECT_EQ(counted.mostHeld, queueLength);
            EXPECT_EQ(counted.picturesMade, std::max(queueLength, 1));
            EXPECT_EQ(counted.roomWaits, queueLength == 0 ? 0 : kFrames - queueLength);
            EXPECT_EQ(writer.takeFailure().getCString(), std::string());
        }
        for (int n = 1; n <= kFrames; ++n)
            EXPECT_TRUE(temp.exists(frameFile(n))) << n;
    }
}

// A stop (Escape) while frames wait saves every frame drawn, and no more than the budget's
// frames wait when it comes: counted by the writer, with its saves as slow as they can be.
TEST_F(AppFixture, StopWithFramesWaitingSavesThemAndLeavesNoMoreThanTheBudget)
{
    Application::registerMode(1, [](Renderer* renderer) -> MainPart* { return new EscapeDuringFrame<5>(renderer); });
    // Two 32 x 24 frames may wait: one read back, one for the writer.
    Application::setRenderOutLagBytes(2 * 32 * 24 * 4);
    configure("renderOut true\nframeRate 25\nrenderOutX 32\nrenderOutY 24\njpegPrefix \"" + temp.path() +
              "frame\"\n");
    start(64, 48);
    Application::setRenderOutLagBytes(0);
    ASSERT_TRUE(app->isRenderingOut());
    ASSERT_EQ(app->getRenderOutLagFrames(), 2);
    const FrameWriter* writer = app->getFrameWriter();
    ASSERT_NE(writer, nullptr);
    {
        GatedSaves gate(writer);
        EXPECT_EQ(run(50), 6) << "the pass after frame 5 takes the quit";
        EXPECT_FALSE(app->isRunning());
        const int drawn = app->getFrameNumber();
        EXPECT_EQ(drawn, 5);
        // Held back, the writer has saved only what it had to let go for the frames drawn.
        const FrameWriter::Counters counted = writer->getCounters();
        EXPECT_LE(drawn - counted.written, app->getRenderOutLagFrames()) << "frames left when the stop came";
        EXPECT_LE(counted.mostHeld, 1);
        EXPECT_LE(counted.picturesMade, 1);
        EXPECT_GE(counted.roomWaits, 1);
        gate.open();
        finish();
    }
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(temp.exists(frameFile(n))) << n;
    EXPECT_FALSE(temp.exists(frameFile(6)));
    EXPECT_TRUE(debug.boxes().empty());
}
