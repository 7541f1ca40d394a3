#include "core/Debug.h"
#include "core/String.h"

#include "platform/win/MessageQueue.h"
#include "tests/support/DebugCapture.h"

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
