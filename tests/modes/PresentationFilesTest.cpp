#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/SmartPtr.h"
#include "modes/TextObjects.h"
#include "modes/TimingScriptFile.h"
#include "platform/win/MessageQueue.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kUnknown = "TimeStamp::read - unknow scriptFileCommand";

class PresentationFiles : public ::testing::Test {
protected:
    void TearDown() override { platform::resetMessageQueue(); }

    void readTexts(const std::string& text) { texts->readText(text.data(), int(text.size())); }
    void readScript(const std::string& text) { script->readText(text.data(), int(text.size())); }

    DebugCapture capture;
    SmartPtr<TextObjects> texts = new TextObjects();
    SmartPtr<TimingScriptFile> script = new TimingScriptFile();
};

struct EntryCase {
    const char* text;
    float start;
    float roll;
    float third;
};

struct BlockCase {
    const char* source;
    std::vector<std::string> names;
    std::vector<std::vector<EntryCase>> entries;
};

} // namespace

TEST_F(PresentationFiles, TextBlocksHoldTheirEntriesInFileOrder)
{
    const BlockCase cases[] = {
        {"Sign01 { \"HELLO\" 0 2 0 \"WORLD 2\" 5 1.5 0 }", {"Sign01"}, {{{"HELLO", 0, 2, 0}, {"WORLD 2", 5, 1.5f, 0}}}},
        {"A { \"X\" 1 2 3 }\nB [ \"Y\" 4 5 6 \"Z\" 7 8 9 }", {"A", "B"},
         {{{"X", 1, 2, 3}}, {{"Y", 4, 5, 6}, {"Z", 7, 8, 9}}}},
        // Trailing blanks and comments end the file after the last block.
        {"# head\nA { \"X\" 1 2 3 } \n\n# tail comment\n   \t\n", {"A"}, {{{"X", 1, 2, 3}}}},
        // Text without quotes: "-empty-", and its words are taken as the numbers.
        {"A { HI 1 2 }", {"A"}, {{{"-empty-", 0, 1, 2}}}},
        {"A { HI 1 2 3 }", {"A"}, {{{"-empty-", 0, 1, 2}, {"-empty-", 3, 0, 0}}}},
        // A block without entries is not a form: its first entry is read from what follows.
        {"A { } B { \"X\" 1 2 3 }", {"A"}, {{{"-empty-", 0, 0, 0}, {"X", 1, 2, 3}}}},
        // A block left open ends with the text.
        {"A { \"X\" 1 2 3 \"Y\" 4", {"A"}, {{{"X", 1, 2, 3}, {"Y", 4, 0, 0}}}},
        {"", {}, {}},
        {"  # only a comment\n", {}, {}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.source);
        readTexts(c.source);
        ASSERT_EQ(texts->getBlockCount(), int(c.names.size()));
        for (int b = 0; b < texts->getBlockCount(); ++b) {
            const TextDescriptor& block = texts->getBlock(b);
            EXPECT_EQ(block.name, c.names[b].c_str());
            EXPECT_EQ(block.currentEntry, 0);
            ASSERT_EQ(block.getEntryCount(), int(c.entries[b].size()));
            for (int e = 0; e < block.getEntryCount(); ++e) {
                const TextDescriptorEntry& entry = block.getEntry(e);
                EXPECT_EQ(entry.text, c.entries[b][e].text) << e;
                EXPECT_EQ(entry.startTime, c.entries[b][e].start) << e;
                EXPECT_EQ(entry.rollDuration, c.entries[b][e].roll) << e;
                EXPECT_EQ(entry.thirdValue, c.entries[b][e].third) << e;
            }
        }
    }
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(PresentationFiles, ABlockStepsToTheNextEntryWhenItsTimeHasCome)
{
    readTexts("S { \"A\" 0 1 0 \"B\" 5 1 0 \"C\" 6 1 0 }");
    TextDescriptor& block = texts->getBlock(0);
    block.advance(4.9);
    EXPECT_EQ(block.currentEntry, 0);
    // One step per call, even when later entries are due as well.
    block.advance(100.0);
    EXPECT_EQ(block.currentEntry, 1);
    block.advance(100.0);
    EXPECT_EQ(block.currentEntry, 2);
    block.advance(100.0);
    EXPECT_EQ(block.currentEntry, 2);
    // Never back.
    block.advance(0.0);
    EXPECT_EQ(block.currentEntry, 2);
}

namespace {

struct EventCase {
    const char* source;
    int kind;
    float time;
    std::string name;
    float value;     // camera time, scaling or fog end, by kind
    Vector color;   // text, fog or ambient colour, by kind
    float duration;  // of the colour, ambient or fog end
};

Vector rgb(float r, float g, float b)
{
    return Vector(r, g, b);
}

} // namespace

TEST_F(PresentationFiles, TimingEventsAreReadByTheirKeyword)
{
    const EventCase cases[] = {
        {"1 camera = Camera01", TimeStamp::CAMERA, 1, "Camera01", 0, {}, 0},
        {"2 cam time 3.5", TimeStamp::CAMERA_TIME, 2, "", 3.5f, {}, 0},
        {"2 cam scaling 0.5", TimeStamp::CAMERA_SCALING, 2, "", 0.5f, {}, 0},
        {"3 context color 1 0 0", TimeStamp::TEXT_COLOR, 3, "", 0, rgb(1, 0, 0), 0},
        {"3 text color 0 1 0 time 2", TimeStamp::TEXT_COLOR, 3, "", 0, rgb(0, 1, 0), 2},
        {"4 fog color 0.1 0.2 0.3 time 4", TimeStamp::FOG_COLOR, 4, "", 0, rgb(0.1f, 0.2f, 0.3f), 4},
        {"4 fog color 0.1 0.2 0.3", TimeStamp::FOG_COLOR, 4, "", 0, rgb(0.1f, 0.2f, 0.3f), 0},
        {"5 ambientLight 1 1 1 time 0.5 Box01", TimeStamp::AMBIENT_LIGHT, 5, "Box01", 0, rgb(1, 1, 1), 0.5f},
        {"5 ambientLight 0 0.5 1 Box01", TimeStamp::AMBIENT_LIGHT, 5, "Box01", 0, rgb(0, 0.5f, 1), 0},
        {"6 fog plane 25 time 3", TimeStamp::FOG_PLANE, 6, "", 2.5f, {}, 3},
        {"6 fog plane 25", TimeStamp::FOG_PLANE, 6, "", 2.5f, {}, 0},
        {"7 end", TimeStamp::END, 7, "", 0, {}, 0},
        // The first keyword that fits decides.
        {"8 camfog = X", TimeStamp::CAMERA, 8, "X", 0, {}, 0},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.source);
        readScript(c.source);
        ASSERT_EQ(script->getEventCount(), 1);
        const TimeStamp& e = script->getEvent(0);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.time, c.time);
        const String& name = c.kind == TimeStamp::CAMERA ? e.cameraName : e.ambientObjectName;
        EXPECT_EQ(name, c.name.c_str());
        const float value = c.kind == TimeStamp::CAMERA_TIME      ? e.cameraTime
                            : c.kind == TimeStamp::CAMERA_SCALING ? e.scaling
                                                                  : e.fogEnd;
        EXPECT_FLOAT_EQ(value, c.value);
        const Vector color = c.kind == TimeStamp::TEXT_COLOR ? e.textColor
                              : c.kind == TimeStamp::FOG_COLOR ? e.fogColor
                                                               : e.ambientColor;
        EXPECT_EQ(color.x, c.color.x);
        EXPECT_EQ(color.y, c.color.y);
        EXPECT_EQ(color.z, c.color.z);
        const float duration = c.kind == TimeStamp::TEXT_COLOR      ? e.textColorDuration
                               : c.kind == TimeStamp::FOG_COLOR     ? e.fogColorDuration
                               : c.kind == TimeStamp::AMBIENT_LIGHT ? e.ambientDuration
                                                                    : e.fogEndDuration;
        EXPECT_EQ(duration, c.duration);
    }
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(PresentationFiles, WithoutItsTimeTheNextEventStartsAfterTheFogPlane)
{
    readScript("6 fog plane 25\n7 cam = Camera02\n# the end\n9 end\n\n# nothing after\n");
    ASSERT_EQ(script->getEventCount(), 3);
    EXPECT_EQ(script->getEvent(0).fogEndDuration, 0.0f);
    EXPECT_EQ(script->getEvent(1).kind, TimeStamp::CAMERA);
    EXPECT_EQ(script->getEvent(1).time, 7.0f);
    EXPECT_EQ(script->getEvent(1).cameraName, "Camera02");
    // "end" is an event like any other; the file goes on after it.
    EXPECT_EQ(script->getEvent(2).kind, TimeStamp::END);
    EXPECT_EQ(script->currentEvent, 0);
}

TEST_F(PresentationFiles, AnUnknownKeywordIsFatalAndKeepsAnEventNothingActsOn)
{
    const struct {
        const char* source;
        int events;
        const char* time;
        int secondKind;
    } cases[] = {
        {"12.5 zoom 3\n14 end", 2, "12.5", TimeStamp::UNKNOWN},
        {"12.5 cam tilt\n14 end", 2, "12.5", TimeStamp::END},
        {"1 text colour 1 0 0", 2, "1", TimeStamp::UNKNOWN},
        {"2 fog dense 1\n3 end", 2, "2", TimeStamp::UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        capture.clear();
        readScript(c.source);
        ASSERT_EQ(script->getEventCount(), c.events);
        EXPECT_EQ(script->getEvent(0).kind, TimeStamp::UNKNOWN);
        EXPECT_EQ(script->getEvent(1).kind, c.secondKind);
        const std::string text = std::string(kUnknown) + c.time;
        ASSERT_FALSE(capture.boxes().empty());
        EXPECT_EQ(capture.boxes()[0].text, text);
        EXPECT_EQ(capture.boxes()[0].caption, text);
        platform::resetMessageQueue();
    }
}

TEST_F(PresentationFiles, MissingFilesAreReportedAndLeaveNoRecords)
{
    TempDirectory dir;
    const String savedBase = baseDirectory;
    baseDirectory = dir.path().c_str();
    const std::string config = "miscPath \"misc/\"\n";
    demoConfig.clear();
    demoConfig.parseText(config.data(), int(config.size()));

    readTexts("A { \"X\" 1 2 3 }");
    readScript("1 end");
    texts->read("texte");
    script->read("script");
    EXPECT_EQ(texts->getBlockCount(), 0);
    EXPECT_EQ(script->getEventCount(), 0);
    ASSERT_EQ(capture.boxes().size(), 2u);
    EXPECT_EQ(capture.boxes()[0].text, "TextObjects::read - file not found:texte, looked for as " + dir.path() +
                                           "misc/texte.txt (miscPath \"misc/\")");
    EXPECT_EQ(capture.boxes()[1].text, "TimingScriptFile::read - file not found:script, looked for as " + dir.path() +
                                           "misc/script.txt (miscPath \"misc/\")");

    dir.write("misc/texte.txt", "Sign01 { \"HELLO\" 0 2 0 }\n");
    dir.write("misc/script.txt", "0 end\n");
    capture.clear();
    texts->read("texte");
    script->read("script");
    EXPECT_EQ(texts->getBlockCount(), 1);
    EXPECT_EQ(script->getEventCount(), 1);
    EXPECT_TRUE(capture.boxes().empty());

    demoConfig.clear();
    baseDirectory = savedBase;
}
