// Render-out: its start (what it refuses, what it holds, a folder used before), its clock and
// files, the budget of frames waiting, the writer that keeps to it, and a stop that saves what
// waits and nothing beyond it.
#include "app/DemoClock.h"
#include "app/FrameWriter.h"
#include "app/ProgramState.h"
#include "app/RenderOut.h"
#include "app/RenderOutBudget.h"
#include "core/Image.h"
#include "core/IniFile.h"
#include "core/SafeFile.h"
#include "platform/os/StopSignals.h"
#include "tests/app/AppFixture.h"
#include "tests/support/OggTestMusic.h"
#include "tests/support/RenderFixture.h"
#include "tests/support/SdlInput.h"
#include "tests/support/StopSignalScope.h"
#include "tests/support/Utf8Letters.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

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

// A render-out on the fixture's renderer (64 x 48), with the keys of a configuration of its
// own; each frame shows the frame tests' picture (left half one colour, right half another).
class RenderOutTest : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        resetTime();
        part = std::make_unique<TestMainPart>(renderer);
    }
    void TearDown() override
    {
        part.reset();
        resetTime();
        RenderFixture::TearDown();
    }

    // The keys of a 32 x 24 render-out at 25 frames a second into the test's folder, then
    // extra (the first of two equal keys wins: extra's keys go first).
    void configure(const std::string& extra)
    {
        setKeys(extra + "\nframeRate 25\nrenderOutX 32\nrenderOutY 24\njpegQuality 95\njpegPrefix \"" + temp.path() +
                "frame\"\n");
    }
    // These keys alone.
    void setKeys(const std::string& text)
    {
        config.clear();
        config.parseText(text.c_str(), int(text.size()));
    }
    // One frame drawn as the application draws it, handed to out.
    bool drawFrame(RenderOut& out)
    {
        renderer->beginScene();
        part->render(nullptr, 1);
        renderer->endScene();
        renderer->present();
        return out.frameDrawn(*renderer);
    }

    TempDirectory temp;
    DebugCapture debug;
    IniFile config;
    std::unique_ptr<TestMainPart> part;
};

struct RefusedRow {
    const char* keys;
    const char* report; // after "RenderOut::start - ", before "; no frames written"
};

} // namespace

// The clock steps by exactly one frame period a frame from 0, pinned; each frame is saved,
// scaled to the render-out size, under the prefix and five digits of its number from 1.
TEST_F(RenderOutTest, StepsTheClockByTheFrameRateAndSavesEachFrameScaled)
{
    configure("");
    RenderOut out;
    ASSERT_TRUE(out.start(config, *renderer));
    EXPECT_TRUE(isTimeFixed());
    EXPECT_EQ(peekTime(), 0.0);
    for (int i = 0; i < 3; ++i) {
        const double dt = out.step();
        // dt 0 for the first frame, then one frame period; the clock reads count / 25 as a float.
        if (i == 0) {
            EXPECT_EQ(dt, 0.0);
        } else {
            EXPECT_NEAR(dt, 0.04, 1e-6) << i;
        }
        EXPECT_EQ(peekTime(), double(float(i) / 25.0f)) << i;
        EXPECT_FALSE(drawFrame(out));
    }
    EXPECT_STREQ(out.frameFileName(100000).getCString(), (temp.path() + "frame00000").c_str());
    EXPECT_STREQ(out.frameFileName(12345).getCString(), (temp.path() + "frame12345").c_str());

    // The last frames are read back and saved while the next are drawn; none is lost at the end.
    out.finish(renderer);
    EXPECT_EQ(out.getFramesWritten(), 3);
    EXPECT_EQ(folderEntries(temp.path()), (std::set<std::string>{frameFile(1), frameFile(2), frameFile(3)}));
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = decodeJpeg(temp.file(frameFile(2)), width, height);
    ASSERT_EQ(width, 32);
    ASSERT_EQ(height, 24);
    for (int y : {2, 12, 21}) {
        for (int x : {2, 8, 13})
            EXPECT_TRUE(colorNear(pixels[std::size_t(y * width + x)], TestMainPart::kLeftColor, 12)) << x << "," << y;
        for (int x : {18, 24, 29})
            EXPECT_TRUE(colorNear(pixels[std::size_t(y * width + x)], TestMainPart::kRightColor, 12)) << x << "," << y;
    }
    EXPECT_TRUE(debug.boxes().empty());
    EXPECT_TRUE(debug.userLines().empty()) << debug.userLines().front();
}

// The run ends with the first frame at or past the end: that frame is saved, no later one. An
// end short of the music (it cannot be decoded past there) is said once that frame is saved,
// as a fatal error: the frames are whole, and the exit status says the run is short.
TEST_F(RenderOutTest, TheFrameAtTheEndIsTheLast)
{
    const char* const shortfalls[] = {"", "music: music.ogg cannot be decoded past 0.10 s (a gap in the data (OV_HOLE))"};
    for (const char* shortfall : shortfalls) {
        SCOPED_TRACE(shortfall);
        configure("");
        RenderOut out;
        ASSERT_TRUE(out.start(config, *renderer));
        // (The second round's start says that the first round's frames are there.)
        debug.clear();
        out.setEnd(0.1, shortfall);
        int frames = 0;
        bool ended = false;
        while (!ended && frames < 10) {
            out.step();
            EXPECT_TRUE(debug.userLines().empty()) << "nothing said before the end";
            ended = drawFrame(out);
            ++frames;
        }
        // Frame 4 shows 0.12 s.
        EXPECT_EQ(frames, 4);
        EXPECT_TRUE(out.hasEnded());
        EXPECT_EQ(out.getFramesWritten(), 4) << "saved before the end is said";
        if (*shortfall) {
            EXPECT_EQ(debug.userLines(), std::vector<std::string>{shortfall});
            EXPECT_EQ(debug.boxes().size(), 1u);
        } else {
            EXPECT_TRUE(debug.userLines().empty());
        }
        out.step();
        EXPECT_FALSE(drawFrame(out));
        out.finish(renderer);
        EXPECT_EQ(out.getFramesWritten(), 4);
        EXPECT_FALSE(temp.exists(frameFile(5)));
    }
}

// A render-out asked for that cannot be made ends the start: one fatal line naming the key and
// its value (or the size and the limit), the clock left alone, nothing written.
TEST_F(RenderOutTest, ASettingThatMakesNoRenderOutIsRefusedInOneLine)
{
    const RefusedRow rows[] = {
        {"frameRate 0", "frameRate 0: render-out needs a frame rate of 1 or more"},
        {"frameRate -1", "frameRate -1: render-out needs a frame rate of 1 or more"},
        {"frameRate 0.5", "frameRate 0.5 (taken as 0): render-out needs a frame rate of 1 or more"},
        {"frameRate \"25\"", "frameRate \"25\" is text, not a number: render-out needs a frame rate of 1 or more"},
        {"frameRate true", "frameRate true is not a number: render-out needs a frame rate of 1 or more"},
        {"renderOutX 0", "renderOutX 0: render-out needs a frame width of 1 or more"},
        {"renderOutX -640", "renderOutX -640: render-out needs a frame width of 1 or more"},
        {"renderOutY 0", "renderOutY 0: render-out needs a frame height of 1 or more"},
        {"renderOutX 100000\nrenderOutY 100000",
         "renderOut size 100000 x 100000 is larger than a JPEG frame can be (65500 x 65500 at most)"},
        {"renderOutX 640\nrenderOutY 65501",
         "renderOut size 640 x 65501 is larger than a JPEG frame can be (65500 x 65500 at most)"},
    };
    for (const RefusedRow& row : rows) {
        SCOPED_TRACE(row.keys);
        debug.clear();
        resetTime();
        configure(row.keys);
        RenderOut out;
        EXPECT_FALSE(out.start(config, *renderer));
        ASSERT_EQ(debug.boxes().size(), 1u);
        EXPECT_EQ(debug.boxes()[0].text, std::string("RenderOut::start - ") + row.report + "; no frames written");
        EXPECT_EQ(debug.userLines().size(), 1u);
        EXPECT_FALSE(isTimeFixed());
        EXPECT_EQ(out.getWriter(), nullptr);
    }
    // Without the key at all.
    debug.clear();
    setKeys("renderOutX 32\nrenderOutY 24\njpegPrefix \"" + temp.path() + "frame\"\n");
    RenderOut unset;
    EXPECT_FALSE(unset.start(config, *renderer));
    ASSERT_EQ(debug.boxes().size(), 1u);
    EXPECT_EQ(debug.boxes()[0].text,
              "RenderOut::start - frameRate is not set: render-out needs a frame rate of 1 or more; no frames written");
    EXPECT_TRUE(folderEntries(temp.path()).empty()) << "no frame file, not even an empty one";
}

// No file name the program writes holds a control character: a prefix with one is refused at
// the start, the character shown, and nothing is written.
TEST_F(RenderOutTest, APrefixHoldingAControlCharacterIsRefused)
{
    for (const char* control : {"\t", "\x01", "\x7f"}) {
        debug.clear();
        const std::string prefix = temp.path() + "shot" + control + "frame";
        const std::string text = "jpegPrefix \"" + prefix + "\"\n";
        configure(text);
        RenderOut out;
        EXPECT_FALSE(out.start(config, *renderer));
        const std::string shown = *control == '\t' ? "\\t" : *control == 1 ? "\\x01" : "\\x7F";
        ASSERT_EQ(debug.boxes().size(), 1u);
        EXPECT_EQ(debug.boxes()[0].text, "RenderOut::start - jpegPrefix \"" + temp.path() + "shot" + shown +
                                             "frame\" holds a control character, which no file name the program "
                                             "writes may hold; no frames written");
    }
    EXPECT_TRUE(folderEntries(temp.path()).empty());

    // The writer itself refuses such a prefix, whoever hands it one.
    FrameWriterDesc desc;
    desc.prefix = (temp.path() + "a\nb").c_str();
    desc.width = 8;
    desc.height = 8;
    FrameWriter writer(desc);
    EXPECT_FALSE(writer.isReady());
    Image picture;
    picture.allocate(8, 8);
    picture.fill(0xFF808080u);
    writer.write(1, picture);
    writer.drain();
    EXPECT_EQ(writer.getCounters().written, 0);
    EXPECT_NE(std::string(writer.takeFailure().getCString()).find("control character"), std::string::npos);
    EXPECT_TRUE(folderEntries(temp.path()).empty());
}

// A prefix whose frames' names the file system cannot hold is refused at the start in one line
// that says which name is too long, shown shortened, and nothing is written; a frame name of
// exactly the file system's longest starts.
TEST_F(RenderOutTest, APrefixTooLongForTheFileSystemIsRefused)
{
    const long nameMax = ::pathconf(temp.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 9);
    const std::string limit = " its file system takes (NAME_MAX)";
    std::string deep = temp.path();
    while (deep.size() + 9 < PATH_MAX)
        deep += "abc/";
    // A prefix whose first frame's path has exactly bytes bytes, every name in it short.
    const auto prefixOfPathLength = [&](std::size_t bytes) {
        std::string folders = temp.path();
        while (folders.size() + 4 + 9 + 100 < bytes)
            folders += "abc/";
        return folders + std::string(bytes - folders.size() - 9, 'f');
    };
    const struct {
        std::string prefix;
        std::string what; // which name the line holds too long; empty: it starts
        std::string cause; // how the line ends, before "; no frames written"
    } rows[] = {
        {temp.path() + std::string(std::size_t(nameMax) - 9, 'a'), "", ""},
        {temp.path() + std::string(std::size_t(nameMax) - 8, 'a'), "the name ",
         "00001.jpg has " + std::to_string(nameMax + 1) + " bytes, more than the " + std::to_string(nameMax) + limit},
        {temp.path() + std::string(100000, 'a'), "the name ",
         "00001.jpg has 100009 bytes, more than the " + std::to_string(nameMax) + limit},
        {temp.path() + std::string(std::size_t(nameMax) + 1, 'b') + "/frame", "the folder name ",
         "b has " + std::to_string(nameMax + 1) + " bytes, more than the " + std::to_string(nameMax) + limit},
        {deep + "frame", "the path has ",
         "the path has " + std::to_string(deep.size() + 14) + " bytes, more than the " +
             std::to_string(PATH_MAX - 1) + " the system takes (PATH_MAX)"},
        // PATH_MAX counts the closing NUL: a path of PATH_MAX - 1 bytes is the longest.
        {prefixOfPathLength(PATH_MAX - 1), "", ""},
        {prefixOfPathLength(PATH_MAX), "the path has ",
         "the path has " + std::to_string(PATH_MAX) + " bytes, more than the " + std::to_string(PATH_MAX - 1) +
             " the system takes (PATH_MAX)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.prefix.size());
        debug.clear();
        resetTime();
        configure("jpegPrefix \"" + row.prefix + "\"");
        RenderOut out;
        if (row.what.empty()) {
            EXPECT_TRUE(out.start(config, *renderer));
            EXPECT_TRUE(debug.boxes().empty());
            continue;
        }
        EXPECT_FALSE(out.start(config, *renderer));
        ASSERT_EQ(debug.boxes().size(), 1u);
        const std::string text = debug.boxes()[0].text;
        const std::string head = "RenderOut::start - jpegPrefix \"" + row.prefix.substr(0, 30);
        const std::string length =
            "\" (" + std::to_string(row.prefix.size()) + " bytes) is too long for the frames' names: " + row.what;
        const std::string tail = row.cause + "; no frames written";
        EXPECT_EQ(text.compare(0, head.size(), head), 0) << text;
        EXPECT_NE(text.find(length), std::string::npos) << text;
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.compare(text.size() - tail.size(), tail.size(), tail), 0) << text;
        EXPECT_LT(text.size(), 400u) << "the names shown shortened";
        EXPECT_EQ(text.find("old file"), std::string::npos);
        EXPECT_EQ(debug.userLines().size(), 1u);
        EXPECT_EQ(out.getWriter(), nullptr);
        EXPECT_FALSE(isTimeFixed());
    }
    EXPECT_TRUE(folderEntries(temp.path()).empty()) << "no frame file, not even an empty one";
}

// The refusal shows the prefix and the name too long shortened, and cuts neither inside a
// UTF-8 letter: a name of letters of 2, 3 and 4 bytes.
TEST_F(RenderOutTest, APrefixTooLongIsShownShortenedWithWholeLetters)
{
    for (const Utf8Letter& letter : {kUtf8E, kUtf8Euro, kUtf8Note}) {
        SCOPED_TRACE(letter.name);
        debug.clear();
        resetTime();
        std::string name;
        while (name.size() < 1000)
            name += letter.bytes;
        configure("jpegPrefix \"" + temp.path() + name + "\"");
        RenderOut out;
        EXPECT_FALSE(out.start(config, *renderer));
        ASSERT_EQ(debug.boxes().size(), 1u);
        const std::string text = debug.boxes()[0].text;
        EXPECT_NE(text.find("is too long for the frames' names: the name "), std::string::npos) << text;
        EXPECT_NE(text.find("..."), std::string::npos) << text;
        // A split letter's bytes would show escaped, as \xE2\x82.
        EXPECT_EQ(text.find("\\x"), std::string::npos) << text;
        EXPECT_TRUE(isWholeUtf8(text)) << text;
    }
}

// The start weighs every frame the run holds at once against the memory it may take (half
// of what is free), not one frame: with 120 MB free a 4000 x 3000 frame (46 MB) fits in the
// 60 MB, but the three the writer holds with the default budget do not. Held to one frame by a
// smaller budget, the same size starts, and holds what it weighed.
TEST_F(RenderOutTest, TheFramesTogetherNotOneFrameAreWeighedAgainstTheMemory)
{
    const std::uint64_t freeBytes = std::uint64_t(120) << 20;
    const RenderOutBudget oneFrame(4000, 3000, width, height, renderer->getMaxPendingFrameReads(), true,
                                   std::uint64_t(4000) * 3000 * 4);
    ASSERT_EQ(oneFrame.heldFrames(), 1);
    ASSERT_LE(oneFrame.totalBytes(), RenderOutBudget::allowance(freeBytes)) << "one frame fits";

    struct Case {
        const char* keys;
        std::uint64_t freeBytes;
        std::uint64_t lagBytes; // 0: the default budget
        const char* report;     // null: it starts
    };
    const Case cases[] = {
        {"renderOutX 4000\nrenderOutY 3000", freeBytes, 0,
         "RenderOut::start - renderOut size 4000 x 3000 needs 138 MB (3 frames of 45 MB held at once, with the "
         "read-back and the encoder), more than half of the 120 MB of memory free; no frames written"},
        {"renderOutX 4000\nrenderOutY 3000", freeBytes, std::uint64_t(4000) * 3000 * 4, nullptr},
        // A frame of 13.4 GB with 22 GB free: one is too many already.
        {"renderOutX 60000\nrenderOutY 60000", std::uint64_t(22) << 30, 0,
         "RenderOut::start - renderOut size 60000 x 60000 needs 13737 MB (1 frame of 13732 MB held at once, with "
         "the read-back and the encoder), more than half of the 22528 MB of memory free; no frames written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        debug.clear();
        configure(c.keys);
        RenderOut::Tuning tuning;
        tuning.freeMemory = c.freeBytes;
        if (c.lagBytes)
            tuning.lagBytes = c.lagBytes;
        RenderOut out(tuning);
        EXPECT_EQ(out.start(config, *renderer), c.report == nullptr);
        if (c.report) {
            ASSERT_EQ(debug.boxes().size(), 1u);
            EXPECT_EQ(debug.boxes()[0].text, c.report);
            continue;
        }
        EXPECT_TRUE(debug.boxes().empty());
        EXPECT_EQ(out.getLagFrames(), 1);
        EXPECT_EQ(out.getWriter()->getCounters().picturesMade, 1);
    }
}

// A folder that already holds frames of the prefix's name (an earlier run's, stopped or
// failed) is said once at the start; the run writes over the frames it writes and deletes
// nothing, and says which it wrote.
TEST_F(RenderOutTest, AFolderUsedBeforeIsSaidOnceAndNothingIsDeleted)
{
    for (int n = 1; n <= 5; ++n)
        temp.write(frameFile(n), "old");
    for (const char* other : {"frame.txt", "frameABCDE.jpg", "other00001.jpg", "frame000001.jpg"})
        temp.write(other, "other");
    configure("");
    RenderOut out;
    ASSERT_TRUE(out.start(config, *renderer));
    ASSERT_EQ(debug.userLines().size(), 1u);
    EXPECT_EQ(debug.userLines()[0],
              "RenderOut::start - " + temp.path() +
                  " already holds 5 frames named frame?????.jpg (frame00001.jpg to frame00005.jpg): this run writes "
                  "its frames over them from frame00001.jpg on and deletes none; its end line says which it wrote");
    EXPECT_TRUE(debug.boxes().empty());
    for (int i = 0; i < 2; ++i) {
        out.step();
        drawFrame(out);
    }
    out.finish(renderer);
    EXPECT_EQ(out.getFramesWritten(), 2);
    EXPECT_NE(temp.read(frameFile(1)), "old");
    EXPECT_NE(temp.read(frameFile(2)), "old");
    for (int n = 3; n <= 5; ++n)
        EXPECT_EQ(temp.read(frameFile(n)), "old") << n;
    EXPECT_EQ(folderEntries(temp.path()).size(), 9u);

    // One earlier frame is named alone.
    debug.clear();
    TempDirectory single;
    single.write("shot00042.jpg", "old");
    setKeys("frameRate 25\nrenderOutX 32\nrenderOutY 24\njpegPrefix \"" + single.path() + "shot\"\n");
    RenderOut again;
    ASSERT_TRUE(again.start(config, *renderer));
    ASSERT_EQ(debug.userLines().size(), 1u);
    EXPECT_EQ(debug.userLines()[0], "RenderOut::start - " + single.path() +
                                        " already holds 1 frame named shot?????.jpg (shot00042.jpg): this run writes "
                                        "its frames over them from shot00001.jpg on and deletes none; its end line "
                                        "says which it wrote");
}

// The frames waiting to be saved keep within the byte budget (or are one frame, when one is
// larger); small frames keep the full overlap, one read-back and three for the writer. The
// read-back's overlap needs a device that keeps two reads in flight.
TEST(RenderOutBudgetTest, FramesWaitingKeepToTheByteBudget)
{
    struct BudgetRow {
        int width, height, deviceReads;
        bool overlap;
        std::uint64_t lagBytes;
        int lag, writer, pending;
    };
    const std::uint64_t defaultLag = RenderOutBudget::kLagBytes;
    const BudgetRow rows[] = {
        {640, 480, 2, true, defaultLag, 4, 3, 1},
        {3840, 2160, 2, true, defaultLag, 4, 3, 1},
        {8000, 5000, 2, true, defaultLag, 3, 2, 1},
        {8192, 8192, 2, true, defaultLag, 2, 1, 1},
        {10000, 10000, 2, true, defaultLag, 1, 1, 0},
        {20000, 20000, 2, true, defaultLag, 1, 1, 0},
        {60000, 60000, 2, true, defaultLag, 1, 1, 0},
        {640, 480, 2, false, defaultLag, 1, 0, 0},
        {20000, 20000, 2, false, defaultLag, 1, 0, 0},
        {32, 24, 2, true, 2 * 32 * 24 * 4, 2, 1, 1},
        {32, 24, 2, true, 2 * 32 * 24 * 4 - 1, 1, 1, 0},
        // A device that keeps one read in flight: every frame is read at once.
        {640, 480, 1, true, defaultLag, 4, 4, 0},
        {640, 480, 0, true, defaultLag, 4, 4, 0},
    };
    for (const BudgetRow& r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + " x " + std::to_string(r.height) + (r.overlap ? "" : " plain") +
                     ", device reads " + std::to_string(r.deviceReads));
        const RenderOutBudget budget(r.width, r.height, 640, 480, r.deviceReads, r.overlap, r.lagBytes);
        EXPECT_EQ(budget.frameBytes(), std::uint64_t(r.width) * std::uint64_t(r.height) * 4u);
        EXPECT_EQ(budget.lagFrames(), r.lag);
        EXPECT_EQ(budget.writerFrames(), r.writer);
        EXPECT_EQ(budget.pendingReads(), r.pending);
        EXPECT_EQ(budget.heldFrames(), std::max(r.writer, 1));
        const std::uint64_t frames = std::uint64_t(budget.lagFrames()) * budget.frameBytes();
        EXPECT_LE(frames, std::max(budget.frameBytes(), r.lagBytes)) << "the work a stop leaves";
        // Every frame held, and every picture of the window (the device's copies in flight
        // among them), are counted.
        EXPECT_EQ(budget.readPictures(), r.deviceReads + 2);
        EXPECT_GE(budget.totalBytes(), std::uint64_t(budget.heldFrames()) * budget.frameBytes() +
                                           std::uint64_t(budget.readPictures()) * 640u * 480u * 4u);
    }
}

// The writer never holds more frames than its queue, makes the pictures it holds once, at its
// start, and a write waits for room when it is full; every frame is still saved, in order.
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
            EXPECT_TRUE(writer.isReady());
            EXPECT_EQ(writer.getCounters().picturesMade, std::max(queueLength, 1)) << "made at the start";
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

namespace {

// An end said on another thread while frame 1's file is in place and its count not yet taken:
// what the end's check reads, and the thread that asked for the end.
std::atomic<const FrameWriter*> endCountedWriter{nullptr};
std::atomic<int> writtenAtTheEnd{-1};
std::atomic<int> filesAtTheEnd{-1};
const TempDirectory* endFolder = nullptr;
std::thread ender;
std::atomic<pid_t> enderThread{0};

void countAtTheEnd()
{
    writtenAtTheEnd = endCountedWriter.load()->getCounters().written;
    filesAtTheEnd = endFolder->exists(frameFile(1)) ? 1 : 0;
}

int endOnceTheFrameIsInPlace(SafeFile::Step step, const char*)
{
    // The folder's sync comes after the rename: the file is in place.
    if (step != SafeFile::Step::SyncFolder || ender.joinable())
        return 0;
    ender = std::thread([] {
        enderThread = ::gettid();
        platform::endTheRunHere();
    });
    // The end ran, or waits for the save (asleep on the hold).
    untilOrAMinute([] { return writtenAtTheEnd >= 0 || (enderThread != 0 && voluntarySleeps(enderThread) >= 1); });
    return 0;
}

} // namespace

// The end said on another thread (the display gone, or not answering) counts every frame file
// in place: a frame's save and its count go together, never cut between them.
TEST(FrameWriterTest, AnEndOnAnotherThreadCountsEveryFrameInPlace)
{
    StopSignalScope scope;
    TempDirectory temp;
    FrameWriterDesc desc;
    desc.prefix = (temp.path() + "frame").c_str();
    desc.width = 8;
    desc.height = 8;
    desc.queueLength = 1;
    Image picture;
    picture.allocate(4, 4);
    picture.fill(0xFF808080u);
    {
        FrameWriter writer(desc);
        endCountedWriter = &writer;
        endFolder = &temp;
        writtenAtTheEnd = -1;
        enderThread = 0;
        platform::setStopCheck(&countAtTheEnd, 3600.0, 3600.0);
        SafeFile::setStepHook(endOnceTheFrameIsInPlace);
        writer.write(1, picture);
        writer.drain();
        SafeFile::setStepHook(nullptr);
        ASSERT_TRUE(ender.joinable());
        ender.join();
        platform::setStopCheck(nullptr);
        endCountedWriter = nullptr;
        endFolder = nullptr;
    }
    EXPECT_EQ(filesAtTheEnd, 1);
    EXPECT_EQ(writtenAtTheEnd, filesAtTheEnd) << "the end counted fewer frames than it found written";
}

// With its saves as slow as they can be, no more frames wait than the budget lets: two 32 x 24
// frames here, one read back and one for the writer, which makes no picture beyond its one.
TEST_F(RenderOutTest, NoMoreFramesWaitThanTheBudgetLets)
{
    configure("");
    RenderOut::Tuning tuning;
    tuning.lagBytes = 2 * 32 * 24 * 4;
    RenderOut out(tuning);
    ASSERT_TRUE(out.start(config, *renderer));
    ASSERT_EQ(out.getLagFrames(), 2);
    const FrameWriter* writer = out.getWriter();
    ASSERT_NE(writer, nullptr);
    {
        GatedSaves gate(writer);
        for (int drawn = 1; drawn <= 5; ++drawn) {
            out.step();
            drawFrame(out);
            const FrameWriter::Counters counted = writer->getCounters();
            EXPECT_LE(drawn - counted.written, out.getLagFrames()) << drawn;
        }
        const FrameWriter::Counters counted = writer->getCounters();
        EXPECT_LE(counted.mostHeld, 1);
        EXPECT_EQ(counted.picturesMade, 1);
        EXPECT_GE(counted.roomWaits, 1);
        gate.open();
        out.finish(renderer);
    }
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(temp.exists(frameFile(n))) << n;
    EXPECT_FALSE(temp.exists(frameFile(6)));
}

namespace {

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

// A stop (Escape) while frames wait saves every frame drawn before the program ends, and no
// more: the application finishes its render-out while the renderer lives.
TEST_F(AppFixture, StopWithFramesWaitingSavesThemAll)
{
    Application::registerMode(1, [](Renderer* renderer) -> MainPart* { return new EscapeDuringFrame<5>(renderer); });
    renderOutTuning.lagBytes = 2 * 32 * 24 * 4;
    configure("renderOut true\nframeRate 25\nrenderOutX 32\nrenderOutY 24\njpegPrefix \"" + temp.path() +
              "frame\"\n");
    start(64, 48);
    ASSERT_TRUE(app->isRenderingOut());
    ASSERT_EQ(app->getRenderOut()->getLagFrames(), 2);
    {
        GatedSaves gate(app->getRenderOut()->getWriter());
        EXPECT_EQ(run(50), 6) << "the pass after frame 5 takes the quit";
        EXPECT_FALSE(app->isRunning());
        EXPECT_EQ(app->getFrameNumber(), 5);
        const int saved = app->getRenderOut()->getFramesWritten();
        EXPECT_LE(5 - saved, app->getRenderOut()->getLagFrames()) << "frames left when the stop came";
        gate.open();
        finish();
    }
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(temp.exists(frameFile(n))) << n;
    EXPECT_FALSE(temp.exists(frameFile(6)));
    EXPECT_TRUE(debug.boxes().empty());
}

// A render-out lasts as long as its music, to the frame: the last frame written is the first
// at or past the music's length, whatever its rate, channels or parts (an end that falls on a
// frame ends with that frame), or past where damaged music can no longer be decoded, which ends
// the run there with one fatal line once that frame is written.
TEST_F(AppFixture, RenderOutWritesFramesToTheMusicsEndAndNoFurther)
{
    const std::vector<unsigned char> halfMono = oggtest::encodeAt(oggtest::makeToneAt(11025, 22050, 1), 22050, 1, 31);
    const std::vector<unsigned char> halfStereo = oggtest::encodeAt(oggtest::makeToneAt(24000, 48000, 2), 48000, 2, 32);
    std::vector<unsigned char> twoParts = halfMono;
    twoParts.insert(twoParts.end(), halfStereo.begin(), halfStereo.end());
    // Five seconds without their third audio page: decoded to the end of the second.
    const std::vector<unsigned char>& song = oggtest::music(5 * 44100);
    const std::vector<oggtest::OggPage> pages = oggtest::pagesOf(song);
    const double holeAt = double(pages[oggtest::firstAudioPage(pages) + 1].granule) / 44100.0;
    char shortfall[160];
    std::snprintf(shortfall, sizeof shortfall,
                  "cannot be decoded past %.2f s (a gap in the data (OV_HOLE)): the render-out ends there, short of "
                  "the music's 5.00 s",
                  holeAt);

    struct Case {
        const char* name;
        std::vector<unsigned char> music;
        int frames;
        std::string fatal; // after "music: <file> "
    } cases[] = {
        // Frame 26 shows 1.00 s.
        {"1 s at 44,100 Hz stereo", oggtest::music(44100), 26, ""},
        // Frame 44 shows 1.72 s.
        {"1.7 s at 22,050 Hz mono", oggtest::encodeAt(oggtest::makeToneAt(37485, 22050, 1), 22050, 1), 44, ""},
        {"0.5 s at 22,050 Hz mono, then 0.5 s at 48,000 Hz stereo", twoParts, 26, ""},
        {"a gap after its second audio page", oggtest::withoutAudioPage(song, 2), int(std::ceil(holeAt * 25.0)) + 1,
         shortfall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory folder;
        folder.write("music.ogg", std::string(c.music.begin(), c.music.end()));
        debug.clear();
        configure("renderOut true\nframeRate 25\nrenderOutX 32\nrenderOutY 24\njpegPrefix \"" + folder.path() +
                  "frame\"\nmusicPath \"" + folder.path() + "\"\nmusicFileName \"music\"\n");
        start(64, 48);
        ASSERT_TRUE(app->isRenderingOut());
        run(c.frames + 20);
        EXPECT_FALSE(app->isRunning());
        ASSERT_NE(TestMainPart::last, nullptr);
        EXPECT_EQ(TestMainPart::last->steps.size(), std::size_t(c.frames)) << "frames drawn";
        EXPECT_EQ(app->getRenderOut()->getFramesWritten(), c.frames);
        if (c.fatal.empty()) {
            EXPECT_TRUE(debug.boxes().empty());
        } else {
            ASSERT_EQ(debug.boxes().size(), 1u);
            EXPECT_EQ(debug.boxes()[0].text, "music: " + folder.path() + "music.ogg " + c.fatal);
        }
        finish();
        EXPECT_TRUE(folder.exists(frameFile(c.frames)));
        EXPECT_FALSE(folder.exists(frameFile(c.frames + 1)));
    }
}
