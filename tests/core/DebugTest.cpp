#include "core/Debug.h"
#include "core/String.h"

#include "platform/win/MessageQueue.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/Utf8Letters.h"

#include <gtest/gtest.h>

class DebugTest : public ::testing::Test {
protected:
    void SetUp() override { platform::resetMessageQueue(); }
    void TearDown() override { platform::resetMessageQueue(); }
    DebugCapture capture;
};

TEST_F(DebugTest, LinesEndWithTheirOwnBreak)
{
    std::vector<std::string> texts;
    platform::DebugSink previous = platform::setDebugSink([&](const char* t, platform::TextKind) { texts.emplace_back(t); });
    debugOutput("plain");
    debugLine("Renderer::setTexture", "failed");
    debugOutput(String("FileCount:") + 3);
    platform::setDebugSink(previous);
    // The line break is a separate write after each text.
    EXPECT_EQ(texts, (std::vector<std::string>{"plain", "\n", "Renderer::setTexture - failed", "\n", "FileCount:3", "\n"}));
}

TEST_F(DebugTest, FatalErrorLogsShowsBoxAndPostsQuit)
{
    fatalError(String("wFile::read") + " - error");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"wFile::read - error"});
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "wFile::read - error");
    EXPECT_EQ(capture.boxes()[0].caption, "wFile::read - error");
    EXPECT_TRUE(platform::isQuitPending());
}

// A fatal text or a warning written over lines reaches the terminal as one line: a break
// becomes a blank, the closing ones go.
TEST_F(DebugTest, AFatalTextOverLinesIsOneLine)
{
    fatalError("JpegFile :\nCan't open /f/frame00001.jpg\n");
    userFileWarning("a scene:\r\nfaces left out\n\n");
    EXPECT_EQ(capture.userLines(),
              (std::vector<std::string>{"JpegFile : Can't open /f/frame00001.jpg", "a scene: faces left out"}));
    EXPECT_STREQ(lastFatalError().getCString(), "JpegFile : Can't open /f/frame00001.jpg");
}

TEST_F(DebugTest, WarningBoxDoesNotQuit)
{
    warningBox("ModeSelection failed");
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "ModeSelection failed");
    EXPECT_EQ(capture.boxes()[0].caption, "VuvovAvuvodu");
    EXPECT_FALSE(platform::isQuitPending());
}

namespace {

// A text of 40 bytes shown in 20: its first 12 bytes, "..." and its last 5, less a letter
// either cut would split (a name in a report, as the render-out's refusal shows it).
struct ShortenedRow {
    std::size_t at; // where the letter starts
    Utf8Letter letter;
    std::size_t head; // bytes of the text kept before "..."
    std::size_t tail; // bytes kept after it
};

const ShortenedRow kShortenedRows[] = {
    // Across the head's end (byte 12).
    {11, kUtf8E, 11, 5},
    {10, kUtf8Euro, 10, 5},
    {11, kUtf8Euro, 11, 5},
    {9, kUtf8Note, 9, 5},
    {10, kUtf8Note, 10, 5},
    {11, kUtf8Note, 11, 5},
    {8, kUtf8Note, 12, 5}, // it ends where the head does
    {12, kUtf8E, 12, 5},   // it starts where the head ends
    // Across the tail's start (byte 35).
    {34, kUtf8E, 12, 4},
    {33, kUtf8Euro, 12, 4},
    {34, kUtf8Euro, 12, 3},
    {32, kUtf8Note, 12, 4},
    {33, kUtf8Note, 12, 3},
    {34, kUtf8Note, 12, 2},
    {35, kUtf8Note, 12, 5}, // it starts where the tail does
    {33, kUtf8E, 12, 5},    // it ends there
};

} // namespace

TEST(ShortenedText, TheCutsFallBetweenWholeLetters)
{
    for (const ShortenedRow& row : kShortenedRows) {
        const std::string text = textWithLetterAt(row.at, row.letter, 40);
        SCOPED_TRACE(std::string(row.letter.name) + " at " + std::to_string(row.at));
        const std::string shown = shortenedText(String(text.c_str()), 20).getCString();
        EXPECT_EQ(shown, text.substr(0, row.head) + "..." + text.substr(text.size() - row.tail));
        EXPECT_TRUE(isWholeUtf8(shown));
    }
    // Text that is no UTF-8 (Latin-1 degree signs) is cut where asked, not walked through.
    const std::string latin1(40, '\xB0');
    EXPECT_EQ(std::string(shortenedText(String(latin1.c_str()), 20).getCString()),
              std::string(12, '\xB0') + "..." + std::string(5, '\xB0'));
    // A text that fits stays whole.
    const std::string fits = textWithLetterAt(10, kUtf8Note, 20);
    EXPECT_EQ(std::string(shortenedText(String(fits.c_str()), 20).getCString()), fits);
}
