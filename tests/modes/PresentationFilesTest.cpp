/*
 * Tests how the presentation's text-object file and timing script are read: blocks and entries,
 * event keywords, the messages each slip produces, and how files are looked up. Each test gets a
 * fixture with a fresh TextObjects and TimingScriptFile. readTexts and readScript feed them a
 * string directly, and DebugCapture collects what they report. A report is either a user line on
 * stderr or a fatal box. Tests that loop over cases reuse the same reader for every case, so each
 * read must replace what the last one held. expectSaid must come right after a read, because it
 * clears the capture for the next case.
 */
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/SmartPtr.h"
#include "modes/TextObjects.h"
#include "modes/TimingScriptFile.h"
#include "platform/win/MessageQueue.h"
#include "scene/Font3D.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// TearDown resets the platform message queue, so a fatal report left over by one test does not
// reach the next one.
class PresentationFiles : public ::testing::Test {
protected:
    void TearDown() override { platform::resetMessageQueue(); }

    // The reader is given the string's bytes and an explicit length. The messages still name
    // texte.txt or script.txt, as they would for a file on disk.
    void readTexts(const std::string& text) { texts->readText(text.data(), int(text.size())); }
    void readScript(const std::string& text) { script->readText(text.data(), int(text.size())); }
    // What the reading said on stderr, and whether it was fatal; then a clean slate.
    void expectSaid(const std::vector<std::string>& lines, bool fatal)
    {
        // The user lines are compared as one whole list, order included. Fatal means exactly one
        // box, and a warning means none.
        EXPECT_EQ(capture.userLines(), lines);
        EXPECT_EQ(capture.boxes().size(), fatal ? 1u : 0u);
        // Both resets are needed between cases: a box left in the capture would make the next
        // case's box count one too high.
        capture.clear();
        platform::resetMessageQueue();
    }

    DebugCapture capture;
    // The readers live as long as the fixture, and every readText in a test goes to the same
    // object.
    SmartPtr<TextObjects> texts = new TextObjects();
    SmartPtr<TimingScriptFile> script = new TimingScriptFile();
};

// The values one entry is expected to hold: its text and its three numbers.
struct EntryCase {
    const char* text;
    float start;
    float roll;
    float third;
};

// names and entries run in parallel: entries[b] lists, in file order, the entries of the block
// called names[b].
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
        {"A {\"\"1e1 +2 -.5}", {"A"}, {{{"", 10, 2, -0.5f}}}},
        {"", {}, {}},
        {"  # only a comment\n", {}, {}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.source);
        readTexts(c.source);
        // The block count is checked against the expected names before any index, so a wrong count
        // stops before names[b] goes out of range.
        ASSERT_EQ(texts->getBlockCount(), int(c.names.size()));
        for (int b = 0; b < texts->getBlockCount(); ++b) {
            const TextDescriptor& block = texts->getBlock(b);
            EXPECT_EQ(block.name, c.names[b].c_str());
            // Every block starts at its first entry once read.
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
    // Checked once after all the cases: none of them may print a user line.
    EXPECT_TRUE(capture.userLines().empty());
}

namespace {

// What a text-object file was read as: "name:"text" start roll third,...|...".
std::string readAs(const TextObjects& texts)
{
    // Blocks are separated by "|", entries by ",", and numbers are printed with %g. So 2.0 prints
    // as "2" and 1.5 as "1.5": block A holding "X" 1 2 3 reads as A:"X" 1 2 3.
    std::string out;
    for (int b = 0; b < texts.getBlockCount(); ++b) {
        const TextDescriptor& block = texts.getBlock(b);
        out += std::string(b ? "|" : "") + block.name.getCString() + ":";
        for (int e = 0; e < block.getEntryCount(); ++e) {
            const TextDescriptorEntry& entry = block.getEntry(e);
            // 64 bytes hold the three %g numbers with their spaces.
            char numbers[64];
            std::snprintf(numbers, sizeof numbers, " %g %g %g", double(entry.startTime), double(entry.rollDuration),
                          double(entry.thirdValue));
            out += std::string(e ? "," : "") + "\"" + entry.text.getCString() + "\"" + numbers;
        }
    }
    return out;
}

// One reading with a slip: the lines expected on stderr, whether it ends fatally, and the readAs
// text of what stays afterwards.
struct SlipCase {
    const char* source;
    std::vector<std::string> lines; // what reaches stderr, in order
    bool fatal;
    std::string read;               // what the reader holds afterwards
};

} // namespace

// Each slip is one line with the file, the line and the cause (two where the second plainly
// follows); a warning says what was taken, a fatal one stops the reading and keeps what
// came before.
TEST_F(PresentationFiles, SlipsInTheTextsAreNamedWithTheirLine)
{
    // A fatal slip keeps the blocks read before it, as the second case keeps A, and leaves nothing
    // when it lies in the first block. A name used twice is reported, but every block with that
    // name stays in the reader.
    const SlipCase cases[] = {
        {"Sign01 {\n  \"HELLO 0 2 0\n  \"WORLD\" 5 1 0\n}\n",
         {"texte.txt line 2: Sign01: \"HELLO 0 2 0 has no closing quotation mark on its line"}, true, ""},
        {"A { \"X\" 1 2 3 }\nB {\n  HI 1 2 3 }",
         {"texte.txt line 3: B: HI stands where a text in quotation marks belongs"}, true, "A:\"X\" 1 2 3"},
        {"A { }", {"texte.txt line 1: A: the block holds no text; a text is written in quotation marks"}, true, ""},
        {"A {", {"texte.txt line 1: A: the file ends where a text in quotation marks belongs"}, true, ""},
        {"A { \"X\" 1 2 3 4 }", {"texte.txt line 1: A: 4 stands where a text in quotation marks or \"}\" belongs"},
         true, ""},
        {"} A { \"X\" 1 2 3 }",
         {"texte.txt line 1: } stands where the name of a scene object belongs (a block is written: name { \"TEXT\" "
          "start roll third })"},
         true, ""},
        // The decimal comma is taken whole, so the entry's numbers stay in their places.
        {"A {\n \"X\" 0 2,5 0\n \"Y\" 5 1 0 }",
         {"texte.txt line 2: A: roll duration 2,5 is not a number (a decimal point is written \".\"); taken as 2"},
         false, "A:\"X\" 0 2 0,\"Y\" 5 1 0"},
        {"A { \"X\" zero 1 0 }", {"texte.txt line 1: A: start time zero is not a number; taken as 0"}, false,
         "A:\"X\" 0 1 0"},
        {"A {\n \"X\" 1\n}",
         {"texte.txt line 2: A: roll duration and third value are missing; taken as 0"}, false, "A:\"X\" 1 0 0"},
        {"A { \"X\" 1 2 3 \"Y\" 4",
         {"texte.txt line 1: A: roll duration and third value are missing at the end of the file; taken as 0",
          "texte.txt line 1: A: no \"}\" at the end of the file; the block ends there"},
         false, "A:\"X\" 1 2 3,\"Y\" 4 0 0"},
        {"A {\n \"X\" 1 2 3\nB {\n \"Y\" 4 5 6\n}",
         {"texte.txt line 1: A: no \"}\" before the block B on line 3; the block ends there"}, false,
         "A:\"X\" 1 2 3|B:\"Y\" 4 5 6"},
        {"A \"X\" 1 2 3 }", {"texte.txt line 1: A: no \"{\" after the name; read as if it stood there"}, false,
         "A:\"X\" 1 2 3"},
        // Lines as an editor ends them.
        {"A {\r\n \"X\" 1 2 3\r\n \"Y\" 4 five 6 }",
         {"texte.txt line 3: A: roll duration five is not a number; taken as 0"}, false,
         "A:\"X\" 1 2 3,\"Y\" 4 0 6"},
        // A quotation mark inside a text: one line, the marks left out, the numbers in place.
        {"A {\n \"SAY \"HI\"\" 0 2 0\n}",
         {"texte.txt line 2: A: \"SAY \"HI\"\": a text cannot hold a quotation mark (it ends the text); taken as "
          "\"SAY HI\""},
         false, "A:\"SAY HI\" 0 2 0"},
        {"A { \"SAY \"HI\" NOW\" 1 2 3 \"B\" 4 5 6 }",
         {"texte.txt line 1: A: \"SAY \"HI\" NOW\": a text cannot hold a quotation mark (it ends the text); taken "
          "as \"SAY HI NOW\""},
         false, "A:\"SAY HI NOW\" 1 2 3,\"B\" 4 5 6"},
        // A number right after the closing mark ends the text there: the next text is its own.
        {"A { \"X\"1 2 3 \"Y\" 4 5 6 }", {}, false, "A:\"X\" 1 2 3,\"Y\" 4 5 6"},
        // A name given to two blocks: the last one's texts are the ones shown, said once.
        {"Sign01 {\n \"A\" 0 1 0\n}\nSign02 { \"B\" 0 1 0 }\nSign01 {\n \"C\" 0 1 0\n}",
         {"texte.txt line 5: Sign01 names a block again (also on line 1); the texts of line 5 are shown, those of "
          "line 1 nowhere"},
         false, "Sign01:\"A\" 0 1 0|Sign02:\"B\" 0 1 0|Sign01:\"C\" 0 1 0"},
        {"A { \"X\" 0 1 0 }\nA { \"Y\" 0 1 0 }\nA { \"Z\" 0 1 0 }",
         {"texte.txt line 3: A names a block again (also on lines 1 and 2); the texts of line 3 are shown, those of "
          "lines 1 and 2 nowhere"},
         false, "A:\"X\" 0 1 0|A:\"Y\" 0 1 0|A:\"Z\" 0 1 0"},
    };
    // Each case reads, then checks what was said (which also clears the capture), then checks what
    // the reader holds.
    for (const SlipCase& c : cases) {
        SCOPED_TRACE(c.source);
        readTexts(c.source);
        expectSaid(c.lines, c.fatal);
        EXPECT_EQ(readAs(*texts), c.read);
    }
}

TEST_F(PresentationFiles, SlipsInTheTimingScriptAreNamedWithTheirLine)
{
    // events is how many events stay after the reading. lastKind is the kind of the last one, and
    // it is not checked when no event stays.
    const struct {
        const char* source;
        std::vector<std::string> lines;
        bool fatal;
        int events; // kept
        int lastKind;
    } cases[] = {
        {"0 cam = Camera01\n1 cma = Camera01\n2 end",
         {"script.txt line 2: cma is no event word; did you mean cam?"}, true, 1, TimeStamp::CAMERA},
        {"12.5 zoom 3\n14 end", {"script.txt line 1: zoom is no event word (cam, text, fog, ambientLight or end)"},
         true, 0, 0},
        {"1 cam tim 3", {"script.txt line 1: cam: tim is not =, time or scaling; did you mean time?"}, true, 0, 0},
        {"1 text colour 1 0 0", {"script.txt line 1: text: colour is not color; did you mean color?"}, true, 0, 0},
        {"2 fog dense 1", {"script.txt line 1: fog: dense is not color or plane"}, true, 0, 0},
        {"2 fog", {"script.txt line 1: fog: the file ends where color or plane belongs"}, true, 0, 0},
        {"1 end\n2", {"script.txt line 2: the file ends where the event's word belongs (cam, text, fog, ambientLight "
                      "or end)"}, true, 1, TimeStamp::END},
        // Read by the word they hold, as always, and named.
        {"0 camm = Camera01", {"script.txt line 1: camm is no event word; taken as cam, the word it holds"}, false, 1,
         TimeStamp::CAMERA},
        {"two cam = Camera01", {"script.txt line 1: time two is not a number; taken as 0"}, false, 1,
         TimeStamp::CAMERA},
        {"cam = Camera01\n1 end", {"script.txt line 1: cam: the event has no time before it; taken at 0"}, false, 2,
         TimeStamp::END},
        {"3 text color 1 0,8 0.2 time 2\n4 end",
         {"script.txt line 1: text color: green 0,8 is not a number (a decimal point is written \".\"); taken as 0"},
         false, 2, TimeStamp::END},
        {"6 fog plane", {"script.txt line 1: fog plane: value is missing at the end of the file; taken as 0"}, false,
         1, TimeStamp::FOG_PLANE},
        {"5 ambientLight 1 1 1 time 0.5", {"script.txt line 1: ambientLight: the object's name is missing at the end of "
                                           "the file; taken as none"}, false, 1, TimeStamp::AMBIENT_LIGHT},
        // A value left out before a word of the script or the next event: named on its own
        // line, the event kept, the next one read as written.
        {"# fog\n4 fog color 0.735 0.661 time 1\n5 end",
         {"script.txt line 2: fog color: blue is missing; taken as 0"}, false, 2, TimeStamp::END},
        {"3 text color 1 0.8\n4 cam time 2", {"script.txt line 1: text color: blue is missing; taken as 0"}, false, 2,
         TimeStamp::CAMERA_TIME},
        {"5 ambientLight 1 1 1 time 0.5\n6 fog plane 60",
         {"script.txt line 1: ambientLight: the object's name is missing; taken as none"}, false, 2,
         TimeStamp::FOG_PLANE},
        {"0 cam =\n1 end", {"script.txt line 1: cam = the camera's name is missing; taken as none"}, false, 2,
         TimeStamp::END},
        {"1 cam time\n2 cam scaling 1", {"script.txt line 1: cam: time is missing; taken as 0"}, false, 2,
         TimeStamp::CAMERA_SCALING},
        {"6 fog plane time 2\n7 end", {"script.txt line 1: fog plane: value is missing; taken as 0"}, false, 2,
         TimeStamp::END},
        {"3 fog color 1 0 0 time\n9,5 end",
         {"script.txt line 1: fog color: time is missing; taken as 0",
          "script.txt line 2: time 9,5 is not a number (a decimal point is written \".\"); taken as 9"},
         false, 2, TimeStamp::END},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        readScript(c.source);
        expectSaid(c.lines, c.fatal);
        ASSERT_EQ(script->getEventCount(), c.events);
        // The guard keeps getEvent from being called with index -1 when a fatal first line leaves
        // no events.
        if (c.events > 0) {
            EXPECT_EQ(script->getEvent(c.events - 1).kind, c.lastKind);
        }
    }
    // What was taken where a slip was named.
    readScript("3 text color 1 0,8 0.2 time 2");
    // "0,8" takes up one number's place, so green becomes 0 while blue 0.2 and the time 2 still
    // land in their own fields.
    EXPECT_EQ(script->getEvent(0).textColor.y, 0.0f);
    EXPECT_EQ(script->getEvent(0).textColor.z, 0.2f);
    EXPECT_EQ(script->getEvent(0).textColorDuration, 2.0f);
    // A missing blue becomes 0 and "time 1" is still read. An ambientLight with no name keeps an
    // empty name. The fog plane value is stored at a tenth of what is written: 60 becomes 6, just
    // as 25 becomes 2.5 in the keyword test.
    readScript("4 fog color 0.5 0.25 time 1\n5 ambientLight 1 1 1 time 0.5\n6 fog plane 60");
    ASSERT_EQ(script->getEventCount(), 3);
    EXPECT_EQ(script->getEvent(0).fogColor.x, 0.5f);
    EXPECT_EQ(script->getEvent(0).fogColor.y, 0.25f);
    EXPECT_EQ(script->getEvent(0).fogColor.z, 0.0f);
    EXPECT_EQ(script->getEvent(0).fogColorDuration, 1.0f);
    EXPECT_EQ(script->getEvent(1).time, 5.0f);
    EXPECT_EQ(script->getEvent(1).ambientDuration, 0.5f);
    EXPECT_EQ(script->getEvent(1).ambientObjectName, "");
    EXPECT_EQ(script->getEvent(2).time, 6.0f);
    EXPECT_FLOAT_EQ(script->getEvent(2).fogEnd, 6.0f);
    platform::resetMessageQueue();
}

// Checked once the scene and the font are loaded: a block on no object of the scene (the
// nearest name offered), and letters the font lacks, named by the letter as the user wrote it.
TEST_F(PresentationFiles, TextsOnMissingObjectsAndInMissingLettersAreNamed)
{
    readTexts("Sign03 {\n \"HI\" 0 1 0\n}\nBox01 { \"hello, w\xc3\xb6rld\" 0 1 0\n \"TAB\tHERE\" 1 1 0 \"OK (1+2)?\" 2 1 0 }\n"
              "Zebra { \"Z\" 0 1 0 }");
    // The scene's object names. Sign03 and Zebra are not among them.
    Array<String> objects;
    for (const char* name : {"Sign01", "Sign02", "Box01"})
        objects.add(name);
    // The scene name passed here only appears in the messages. Sign03 is offered the nearest name,
    // Sign01, while Zebra gets no suggestion.
    texts->checkObjects(objects, "presentScene");
    // A letter counts as present if it is a space or Font3D::glyphName gives it a non-empty name.
    texts->checkLetters([](char c) { return c == ' ' || !Font3D::glyphName(c).isEmpty(); });
    // Each missing letter is named once, in the order it first appears: l occurs three times in
    // "hello" but is listed once. The two UTF-8 bytes count as one letter, and the tab is written
    // as \t.
    const std::vector<std::string> expected = {
        "texte.txt line 1: Sign03 is no object of the scene presentScene, its texts are shown nowhere; did you mean "
        "Sign01?",
        "texte.txt line 6: Zebra is no object of the scene presentScene, its texts are shown nowhere",
        "texte.txt line 4: Box01: \"hello, w\xc3\xb6rld\": the font has no h, e, l, o, w, \xc3\xb6, r, d; they are left "
        "blank",
        "texte.txt line 5: Box01: \"TAB\\tHERE\": the font has no \\t; it is left blank",
    };
    // The object reports come before the letter reports because checkObjects runs first; within
    // each check the reports go in line order.
    EXPECT_EQ(capture.userLines(), expected);
}

TEST_F(PresentationFiles, ABlockStepsToTheNextEntryWhenItsTimeHasCome)
{
    // The entries start at 0, 5 and 6 seconds.
    readTexts("S { \"A\" 0 1 0 \"B\" 5 1 0 \"C\" 6 1 0 }");
    TextDescriptor& block = texts->getBlock(0);
    // 4.9 is before entry B's start at 5, so the block stays on A.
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

// One event and the fields it is expected to set. Only the fields that belong to its kind are
// compared, and the rest of the case is zero.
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
    // "camera" and "context" are read by the event word they contain, cam and text, with no fatal
    // report. Fog plane values are stored at a tenth, so 25 gives 2.5. A name placed on the next
    // line after the values still belongs to the ambientLight event.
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
        // A value on the event's own line is a value, whatever word follows it; a name may
        // hold an event word.
        {"5 ambientLight 1 1 1 time 2 endBox", TimeStamp::AMBIENT_LIGHT, 5, "endBox", 0, rgb(1, 1, 1), 2},
        {"5 ambientLight 1 1 1\nLegend01", TimeStamp::AMBIENT_LIGHT, 5, "Legend01", 0, rgb(1, 1, 1), 0},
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
        // Kinds without a name expect "", so any kind other than CAMERA must leave
        // ambientObjectName empty.
        const String& name = c.kind == TimeStamp::CAMERA ? e.cameraName : e.ambientObjectName;
        EXPECT_EQ(name, c.name.c_str());
        // CAMERA_TIME is compared with cameraTime and CAMERA_SCALING with scaling; every other
        // kind is compared with fogEnd, which is nonzero only for FOG_PLANE.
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
        // For kinds other than the three colour ones, the duration compared is fogEndDuration,
        // which is nonzero only for "fog plane ... time".
        const float duration = c.kind == TimeStamp::TEXT_COLOR      ? e.textColorDuration
                               : c.kind == TimeStamp::FOG_COLOR     ? e.fogColorDuration
                               : c.kind == TimeStamp::AMBIENT_LIGHT ? e.ambientDuration
                                                                    : e.fogEndDuration;
        EXPECT_EQ(duration, c.duration);
    }
    // Only fatal boxes are checked across these cases; stderr lines are not compared.
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(PresentationFiles, WithoutItsTimeTheNextEventStartsAfterTheFogPlane)
{
    // Comments and blank lines between and after events are skipped, and the file keeps being read
    // after "end".
    readScript("6 fog plane 25\n7 cam = Camera02\n# the end\n9 end\n\n# nothing after\n");
    ASSERT_EQ(script->getEventCount(), 3);
    // With no "time" word, the fog plane's duration stays 0, and the 7 on the next line starts the
    // camera event instead of being taken as a duration.
    EXPECT_EQ(script->getEvent(0).fogEndDuration, 0.0f);
    EXPECT_EQ(script->getEvent(1).kind, TimeStamp::CAMERA);
    EXPECT_EQ(script->getEvent(1).time, 7.0f);
    EXPECT_EQ(script->getEvent(1).cameraName, "Camera02");
    // "end" is an event like any other; the file goes on after it.
    EXPECT_EQ(script->getEvent(2).kind, TimeStamp::END);
    // The script starts at its first event.
    EXPECT_EQ(script->currentEvent, 0);
}

TEST_F(PresentationFiles, MissingFilesAreReportedAndLeaveNoRecords)
{
    // The base directory is pointed at an empty temporary folder, so neither file exists until it
    // is written below. The old base is restored at the end.
    TempDirectory dir;
    const String savedBase = baseDirectory;
    baseDirectory = dir.path().c_str();
    // With miscPath "misc/", a file named texte is looked for at the base directory plus
    // misc/texte.txt.
    const std::string config = "miscPath \"misc/\"\n";
    demoConfig.clear();
    demoConfig.parseText(config.data(), int(config.size()));

    // Records are read first so the test can show that a failed read leaves none of them behind.
    readTexts("A { \"X\" 1 2 3 }");
    readScript("1 end");
    texts->read("texte");
    script->read("script");
    EXPECT_EQ(texts->getBlockCount(), 0);
    EXPECT_EQ(script->getEventCount(), 0);
    // One fatal box per missing file. Each box gives the full path that was tried and the miscPath
    // key it came from.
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
    // Once the files exist, the same calls read one block and one event and report nothing.
    EXPECT_EQ(texts->getBlockCount(), 1);
    EXPECT_EQ(script->getEventCount(), 1);
    EXPECT_TRUE(capture.boxes().empty());

    // Saved as UTF-16: said as such, not as slips in every line.
    dir.write("misc/texte.txt", std::string("\xff\xfeS\0i\0g\0n\0{\0", 12));
    // The file just written is 12 bytes, zero bytes included, which is why its length is given
    // explicitly. It is reported in one user line with no blocks, instead of a slip for every
    // line.
    texts->read("texte");
    EXPECT_EQ(texts->getBlockCount(), 0);
    EXPECT_EQ(capture.userLines(), std::vector<std::string>{"TextObjects::read - " + dir.path() +
                                                            "misc/texte.txt is in UTF-16; the program reads its "
                                                            "texts as ASCII or UTF-8"});

    // The configuration and the base directory are put back so that later tests do not look for
    // files in this test's folder.
    demoConfig.clear();
    baseDirectory = savedBase;
}
