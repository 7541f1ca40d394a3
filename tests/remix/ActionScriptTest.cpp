#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/SmartPtr.h"
#include "platform/win/MessageQueue.h"
#include "remix/AktionsSkript.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kParseError = "AktionsSkript::readNextCommand - error";
const char* const kCutOff = "command cut off at the end of the file";

class ActionScript : public ::testing::Test {
protected:
    void TearDown() override { platform::resetMessageQueue(); }

    // Read as the remix reads its file: reports name it as demo.cfg's name demo.cfg.
    void read(const std::string& text) { script->readText(text.data(), int(text.size()), "remix.txt"); }
    const ASCommand& command(int i) const { return script->getCommand(i); }

    DebugCapture capture;
    SmartPtr<AktionsSkript> script = new AktionsSkript();
};

// One parameter as read: its type and the value of that type.
struct Param {
    int type;
    std::string text;
    float value;
    bool flag;
};
Param f(float v) { return {ASParameter::TYPE_FLOAT, "none", v, false}; }
Param s(const char* text) { return {ASParameter::TYPE_STRING, text, -1.0f, false}; }
Param b(bool v) { return {ASParameter::TYPE_BOOL, "none", -1.0f, v}; }

struct ParseCase {
    const char* text;
    float start;
    float duration;
    bool immediate;
    const char* name;
    std::vector<Param> params;
};

} // namespace

TEST_F(ActionScript, OneCommandIsReadAsWritten)
{
    const ParseCase cases[] = {
        {"12.5 4.0 animateFov ( 45 , 60 )", 12.5f, 4.0f, false, "animateFov", {f(45), f(60)}},
        {"= loadScene ( 3 , &intro )", -2.0f, -2.0f, true, "loadScene", {f(3), s("&intro")}},
        {"1 2 a (1,2,3)", 1, 2, false, "a", {f(1), f(2), f(3)}},
        {"1 2 a (1 2 3)", 1, 2, false, "a", {f(1), f(2), f(3)}},
        {"1 2 a ( , )", 1, 2, false, "a", {}},
        {"1 2 a ()", 1, 2, false, "a", {}},
        {"1 2 a ( true TRUE True false FALSE False )", 1, 2, false, "a",
         {b(true), b(true), b(true), b(false), b(false), b(false)}},
        {"1 2 a ( tRue fAlse yes )", 1, 2, false, "a", {f(0), f(0), f(0)}},
        {"1 2 a ( & &x_y )", 1, 2, false, "a", {s("&"), s("&x_y")}},
        {"-1.5e1 .25 a ( -3 +2.5 7x 1e2 )", -15.0f, 0.25f, false, "a", {f(-3), f(2.5f), f(7), f(100)}},
        {"x y a ( 1 )", 0, 0, false, "a", {f(1)}},
        {"0 0 a ( 1 # a comment ( , )\n 2 )", 0, 0, false, "a", {f(1), f(2)}},
        {"0\t0\r\na\n(\n1\n)", 0, 0, false, "a", {f(1)}},
    };
    for (const ParseCase& c : cases) {
        read(c.text);
        ASSERT_EQ(script->getCommandCount(), 1) << c.text;
        const ASCommand& cmd = command(0);
        EXPECT_EQ(cmd.start, c.start) << c.text;
        EXPECT_EQ(cmd.duration, c.duration) << c.text;
        EXPECT_EQ(cmd.immediate, c.immediate) << c.text;
        EXPECT_STREQ(cmd.name.getCString(), c.name) << c.text;
        EXPECT_EQ(cmd.position, 0) << c.text;
        ASSERT_EQ(cmd.getParameterCount(), int(c.params.size())) << c.text;
        for (int i = 0; i < cmd.getParameterCount(); ++i) {
            const ASParameter p = AktionsSkript::getParameter(cmd, i);
            EXPECT_EQ(p.type, c.params[i].type) << c.text << " #" << i;
            EXPECT_STREQ(p.text.getCString(), c.params[i].text.c_str()) << c.text << " #" << i;
            EXPECT_EQ(p.value, c.params[i].value) << c.text << " #" << i;
            EXPECT_EQ(p.flag, c.params[i].flag) << c.text << " #" << i;
        }
    }
    EXPECT_FALSE(capture.contains(kParseError));
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(ActionScript, CommandsStayInFileOrderWithTheirPositions)
{
    read("10 1 b ( )\n= c ( )\n5 1 a ( )");
    ASSERT_EQ(script->getCommandCount(), 3);
    const char* names[] = {"b", "c", "a"};
    const float starts[] = {10.0f, -2.0f, 5.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(command(i).name.getCString(), names[i]);
        EXPECT_EQ(command(i).start, starts[i]);
        EXPECT_EQ(command(i).position, i);
        EXPECT_EQ(command(i).nameIndex, i);
    }
    EXPECT_EQ(script->idMap.getSize(), 3);
}

// Without its "(" a command's parameters cannot be told apart from what follows: it is left
// out whole, with one line, and no later report about its parameters follows.
TEST_F(ActionScript, MissingOpeningBracketIsReportedAndTheCommandLeftOut)
{
    read("1 2 setKey 3 )\n4 5 setKey ( 6 )");
    ASSERT_EQ(script->getCommandCount(), 1);
    EXPECT_EQ(capture.count(kParseError), 1);
    EXPECT_TRUE(capture.contains("AktionsSkript::debugOutSkript - processing"));
    // Those two name no place; the author reads where, on stderr too, and nothing else.
    EXPECT_EQ(capture.userLines(), std::vector<std::string>{"remix.txt line 1: setKey: \"(\" "
                                                            "expected, \"3\" found; the command is left out"});
    EXPECT_STREQ(command(0).name.getCString(), "setKey");
    EXPECT_EQ(command(0).line, 2);
    EXPECT_EQ(AktionsSkript::getParameterFloat(command(0), 0), 6.0f);
    EXPECT_TRUE(capture.boxes().empty());
}

// A number is a number to its end: the first of a command that is not is named once, with
// its line, its command and what was taken; the script is read on.
TEST_F(ActionScript, ANumberThatIsNotWhollyOneIsNamedWithWhatWasTaken)
{
    const struct {
        const char* text;
        const char* report;
    } cases[] = {
        {"0 1 animateFov ( 45 sixty )", "line 1: animateFov: sixty is not a number; taken as 0"},
        {"0 O.1 animateFov ( 45 60 )", "line 1: animateFov: O.1 is not a number; taken as 0"},
        {"# a comment\n0 1 animateFov ( 4x5 1e )", "line 2: animateFov: 4x5 is not a number; taken as 4"},
        {"0 1 animateFov ( 45 60 )", nullptr},
    };
    for (const auto& c : cases) {
        capture.clear();
        read(c.text);
        ASSERT_EQ(script->getCommandCount(), 1) << c.text;
        EXPECT_EQ(command(0).getParameterCount(), 2) << c.text;
        if (c.report)
            EXPECT_EQ(capture.userLines(),
                      std::vector<std::string>{std::string("remix.txt ") + c.report});
        else
            EXPECT_TRUE(capture.userLines().empty()) << c.text;
    }
}

// A start or a duration written with a decimal comma is one number, named as not one with
// what was taken; the command (an "end" above all) is kept. In a parameter list a comma
// still parts two numbers.
TEST_F(ActionScript, ADecimalCommaInAStartOrDurationIsNamedAndTheCommandKept)
{
    const struct {
        const char* text;
        float start;
        float duration;
        const char* report;
    } cases[] = {
        {"9,5 0,5 end ( )", 9.0f, 0.0f, "line 1: end: 9,5 is not a number (a decimal point is written \".\"); taken as 9"},
        {"9.5 0,5 end ( )", 9.5f, 0.0f, "line 1: end: 0,5 is not a number (a decimal point is written \".\"); taken as 0"},
        {"0 1 animateFov ( 45 60\n9,5 0,5 end ( )", 9.0f, 0.0f,
         "line 2: end: 9,5 is not a number (a decimal point is written \".\"); taken as 9"},
    };
    for (const auto& c : cases) {
        capture.clear();
        read(c.text);
        ASSERT_GE(script->getCommandCount(), 1) << c.text;
        const ASCommand& end = command(script->getCommandCount() - 1);
        EXPECT_STREQ(end.name.getCString(), "end") << c.text;
        EXPECT_EQ(end.start, c.start) << c.text;
        EXPECT_EQ(end.duration, c.duration) << c.text;
        EXPECT_EQ(end.getParameterCount(), 0) << c.text;
        EXPECT_TRUE(script->hasEnd()) << c.text;
        ASSERT_FALSE(capture.userLines().empty()) << c.text;
        EXPECT_EQ(capture.userLines().back(), std::string("remix.txt ") + c.report) << c.text;
    }
    capture.clear();
    read("0 1 animateFov ( 1,5 2 )");
    EXPECT_EQ(command(0).getParameterCount(), 3);
    EXPECT_EQ(AktionsSkript::getParameterFloat(command(0), 1), 5.0f);
    EXPECT_TRUE(capture.userLines().empty());
}

// A negative duration ends the command before its start: named, and kept as written (the
// walk over the script reads a command whose end has come as finished). The immediate
// form's -2 is no slip.
TEST_F(ActionScript, ANegativeDurationIsNamedAndKept)
{
    read("# fov\n1.0 -2.0 animateFov ( 45 60 )\n= loadScene ( 0 , &box )\n2 -1e-3 end ( )");
    ASSERT_EQ(script->getCommandCount(), 3);
    EXPECT_EQ(command(0).duration, -2.0f);
    EXPECT_EQ(command(0).getEnd(), -1.0f);
    EXPECT_EQ(command(1).duration, -2.0f);
    EXPECT_EQ(command(2).duration, -1e-3f);
    EXPECT_EQ(capture.userLines(),
              (std::vector<std::string>{"remix.txt line 2: animateFov: duration -2.0 is below 0: the command ends "
                                        "before it starts",
                                        "remix.txt line 4: end: duration -1e-3 is below 0: the command ends before "
                                        "it starts"}));
}

// A script without "end" has no end of its own: said at its load, with what ends the run.
TEST_F(ActionScript, AScriptWithoutAnEndSaysSo)
{
    read("0 1 animateFov ( 45 60 )\n");
    EXPECT_FALSE(script->hasEnd());
    EXPECT_STREQ(script->endlessText(false).getCString(),
                 "remix.txt: no end command, so the run has no end; it goes on until it is closed");
    EXPECT_STREQ(script->endlessText(true).getCString(),
                 "remix.txt: no end command, so the run has no end of its own; the render-out ends at the music's end");
    read("0 1 animateFov ( 45 60 )\n= end ( )\n");
    EXPECT_TRUE(script->hasEnd());
    EXPECT_STREQ(script->endlessText(true).getCString(), "");
    // Lost to a slip: the command left out is no end.
    read("0 1 animateFov ( 45 60 )\n9.5 0.5 end )\n");
    EXPECT_FALSE(script->hasEnd());
}

// Text read without a file name (a script built in memory) still names the line.
TEST_F(ActionScript, TextWithoutANameIsReportedByItsLine)
{
    const std::string text = "0 1 animateFov ( 45 sixty )";
    script->readText(text.data(), int(text.size()));
    EXPECT_EQ(capture.userLines(),
              std::vector<std::string>{"line 1: animateFov: sixty is not a number; taken as 0"});
}

// One command a line: a ")" forgotten at a line's end ends the command there, with one line,
// and the next line's command is read as written.
TEST_F(ActionScript, AForgottenClosingBracketEndsTheCommandAtItsLine)
{
    read("0 1 animateFov ( 45 60\n0 0.2 end ( )\n");
    ASSERT_EQ(script->getCommandCount(), 2);
    EXPECT_EQ(command(0).getParameterCount(), 2);
    EXPECT_STREQ(command(1).name.getCString(), "end");
    EXPECT_EQ(capture.userLines(), std::vector<std::string>{"remix.txt line 1: animateFov: no "
                                                            "\")\" at the line's end; the command ends there"});
}

// Nothing sorts the commands: one that starts before a command written above it waits for
// that one. The first such is named, once for the script.
TEST_F(ActionScript, ACommandStartingBeforeOneAboveItIsNamedOnce)
{
    read("0 1 setKey ( 1 )\n5 1 setKey ( 2 )\n= seed ( 3 )\n2 1 setKey ( 4 )\n3 1 setKey ( 5 )\n6 1 setKey ( 6 )\n");
    EXPECT_EQ(script->getCommandCount(), 6);
    EXPECT_EQ(capture.userLines(), std::vector<std::string>{"remix.txt line 4: setKey: starts at "
                                                            "2 s, before the 5 s of line 2 above it, and waits for that "
                                                            "one: commands run in the order they are written (1 more "
                                                            "start before one above them)"});
    // Equal starts and immediate commands anywhere are in order.
    capture.clear();
    read("0 1 setKey ( 1 )\n0 1 setKey ( 2 )\n= seed ( 3 )\n2 1 setKey ( 4 )\n");
    EXPECT_TRUE(capture.userLines().empty());
}

TEST_F(ActionScript, AByteOrderMarkIsReadPast)
{
    read("\xEF\xBB\xBF# the script\n= seed ( 4 )\n");
    ASSERT_EQ(script->getCommandCount(), 1);
    EXPECT_STREQ(command(0).name.getCString(), "seed");
    EXPECT_EQ(command(0).line, 2);
    EXPECT_TRUE(capture.userLines().empty());
}

// Nearly every script ends in a line break: blanks and comments after the last command add
// nothing and report nothing.
TEST_F(ActionScript, TrailingBlanksOrCommentAddNothing)
{
    for (const char* tail : {"\n", "   ", "\n# the end\n", "\r\n\t\n"}) {
        capture.clear();
        read(std::string("1 2 setKey ( 0 )") + tail);
        ASSERT_EQ(script->getCommandCount(), 1) << tail;
        EXPECT_STREQ(command(0).name.getCString(), "setKey");
        EXPECT_TRUE(capture.lines().empty()) << tail << capture.lines().front();
        EXPECT_TRUE(capture.boxes().empty());
    }
}

// A command the end of the text cuts off is reported with the line it starts on, and kept as
// far as it was read: a last "end" that lost only its ")" still ends the performance.
TEST_F(ActionScript, ACommandCutOffAtTheEndIsReportedWithItsLine)
{
    const struct Case {
        const char* text;
        int commands;
        const char* report;
        int parameters;
    } cases[] = {
        {"1 2 setKey ( 0 )\n\n9.5 0.5 end (", 2, "line 3: end: ", 0},
        {"1 2 setKey ( 0 )\n9.5 0.5 en", 2, "line 2: en: ", 0},
        {"1 2 setKey ( 0 )\n# last\n9.5", 2, "line 3: ", 0},
        {"1 2 setKey ( 0 )\n3 4 faderTp ( 1 , 0 , 1", 2, "line 2: faderTp: ", 3},
        {"1 2 setKey ( 0 )\n3 4 faderTp ( 1 , 0 , 1 # no bracket\n", 2, "line 2: faderTp: ", 3},
        {"= seed\r\n", 1, "line 1: seed: ", 0},
    };
    for (const Case& c : cases) {
        capture.clear();
        read(c.text);
        ASSERT_EQ(script->getCommandCount(), c.commands) << c.text;
        EXPECT_EQ(command(c.commands - 1).getParameterCount(), c.parameters) << c.text;
        const std::string report = std::string("remix.txt ") + c.report + kCutOff;
        EXPECT_EQ(capture.count(report), 1) << c.text;
        EXPECT_EQ(capture.userLines(), std::vector<std::string>{report}) << c.text;
        // Nothing else about the command: the text ended, no other word stood for "(".
        EXPECT_FALSE(capture.contains(kParseError)) << c.text;
        EXPECT_TRUE(capture.boxes().empty()) << c.text;
    }
    // Whole commands report nothing, whatever follows them.
    capture.clear();
    read("1 2 setKey ( 0 )\n9.5 0.5 end ( )\n# done\n");
    EXPECT_EQ(script->getCommandCount(), 2);
    EXPECT_TRUE(capture.lines().empty());
    // A "(" missing inside the text is the reader's other report, not a cut.
    capture.clear();
    read("1 2 setKey 0 )\n");
    EXPECT_TRUE(capture.contains(kParseError));
    EXPECT_EQ(capture.count(kCutOff), 0);
}

// A script without a command would leave the remix black for ever: as fatal as a missing file.
TEST_F(ActionScript, AScriptWithoutACommandIsFatal)
{
    for (const char* text : {"", "\n\n", "# only a comment\n", "   # a comment\r\n   "}) {
        capture.clear();
        read(text);
        EXPECT_EQ(script->getCommandCount(), 0) << text;
        ASSERT_EQ(capture.boxes().size(), 1u) << text;
        EXPECT_EQ(capture.boxes()[0].text, "TimingScriptFile::read - no command in:remix.txt");
    }
}

TEST_F(ActionScript, NamesBindToTheirRowsAndUnknownNamesAreReported)
{
    read("0 1 setKey ( 0 )\n0 1 setKey ( 1 )\n0 1 faderTo ( 1 , 0 , 1 )\n0 1 faderTp ( 1 , 0 , 1 )\n"
         "0 1 loadScene ( 0 , &a )\n0 1 SetKey ( 0 )\n0 1 animateFogNearFar ( 1 2 3 4 )");
    ASSERT_EQ(script->getCommandCount(), 7);
    const RemixCommandEntry& setKey = remixCommandTable[0];
    for (int i : {0, 1}) {
        EXPECT_EQ(command(i).onStart, setKey.onStart);
        EXPECT_EQ(command(i).onUpdate, setKey.onUpdate);
        EXPECT_EQ(command(i).onEnd, setKey.onEnd);
        EXPECT_EQ(command(i).onFrame, setKey.onFrame);
    }
    EXPECT_NE(command(3).onStart, nullptr);
    EXPECT_EQ(command(3).onUpdate, remixCommandTable[1].onUpdate);
    EXPECT_EQ(command(6).onUpdate, remixCommandTable[23].onUpdate);
    for (int i : {2, 4, 5}) {
        EXPECT_EQ(command(i).onStart, nullptr) << i;
        EXPECT_EQ(command(i).onUpdate, nullptr) << i;
        EXPECT_EQ(command(i).onEnd, nullptr) << i;
        EXPECT_EQ(command(i).onFrame, nullptr) << i;
    }
    // The other names, the loader words and names in another case are reported.
    EXPECT_EQ(capture.count("faderTo"), 1);
    EXPECT_EQ(capture.count("loadScene"), 1);
    EXPECT_EQ(capture.count("SetKey"), 1);
    EXPECT_FALSE(capture.contains("setKey"));
    EXPECT_FALSE(capture.contains("faderTp"));
    // Only the name nothing knows is the author's slip, and is said where it stands.
    EXPECT_EQ(capture.userLines(),
              std::vector<std::string>{"remix.txt line 6: SetKey: no such command, it does nothing; did "
                                       "you mean setKey?"});
}

TEST_F(ActionScript, AccessorsReturnValuesAndReportWrongTypes)
{
    read("0 1 a ( 2.5 &name true & )");
    const ASCommand& cmd = command(0);
    EXPECT_EQ(AktionsSkript::getParameterFloat(cmd, 0), 2.5f);
    EXPECT_STREQ(AktionsSkript::getParameterString(cmd, 1).getCString(), "name");
    EXPECT_STREQ(AktionsSkript::getParameterString(cmd, 3).getCString(), "");
    EXPECT_TRUE(capture.boxes().empty());

    // A parameter of another type is taken as 0 or no text, with one line naming the
    // script's line, the command and the parameter; the run goes on.
    struct Wrong {
        bool asFloat;
        int index;
        const char* report;
    } wrong[] = {
        {true, 1, "parameter 2: &name is not a number; taken as 0"},
        {true, 2, "parameter 3: true is not a number; taken as 0"},
        {false, 0, "parameter 1: 2.5 is not a text (a text is written &text); taken as no text"},
        {false, 2, "parameter 3: true is not a text (a text is written &text); taken as no text"},
    };
    for (const Wrong& w : wrong) {
        capture.clear();
        AktionsSkript::forgetReports();
        if (w.asFloat)
            EXPECT_EQ(AktionsSkript::getParameterFloat(cmd, w.index), 0.0f);
        else
            EXPECT_STREQ(AktionsSkript::getParameterString(cmd, w.index).getCString(), "");
        EXPECT_EQ(capture.userLines(), std::vector<std::string>{std::string("remix.txt line 1: a: ") + w.report});
        EXPECT_TRUE(capture.boxes().empty());
    }
    // The handlers read their parameters every frame: the command's report stands once.
    capture.clear();
    for (int frame = 0; frame < 3; ++frame)
        AktionsSkript::getParameterFloat(cmd, 1);
    EXPECT_TRUE(capture.userLines().empty());
}

// Past the count: one line naming the command and how many it was given, then the default
// parameter; nothing is read outside the array.
TEST_F(ActionScript, IndexPastTheCountReportsAndGivesTheDefault)
{
    read("0 1 a ( 1 2 )\n0 1 b ( )");
    for (const ASCommand* cmd : {&command(0), &command(1)}) {
        for (int index : {2, 3, 100, -1}) {
            capture.clear();
            AktionsSkript::forgetReports();
            const ASParameter p = AktionsSkript::getParameter(*cmd, index);
            EXPECT_EQ(p.type, ASParameter::TYPE_NONE);
            EXPECT_STREQ(p.text.getCString(), "none");
            EXPECT_EQ(p.value, -1.0f);
            EXPECT_FALSE(p.flag);
            EXPECT_EQ(capture.userLines(), std::vector<std::string>{"remix.txt line " + std::to_string(cmd->line) + ": " +
                                                                    cmd->name.getCString() + ": parameter " +
                                                                    std::to_string(index + 1) + " missing (" +
                                                                    std::to_string(cmd->getParameterCount()) + " given)"});
            EXPECT_TRUE(capture.boxes().empty());
        }
    }
    // "animateFov ( 45 )": the number it lacks is taken as 0.
    capture.clear();
    AktionsSkript::forgetReports();
    EXPECT_EQ(AktionsSkript::getParameterFloat(command(1), 0), 0.0f);
    EXPECT_EQ(capture.userLines(),
              std::vector<std::string>{"remix.txt line 2: b: parameter 1 missing (0 given); taken as 0"});
}

TEST_F(ActionScript, CopiesShareTheParametersAndTheScriptFreesThem)
{
    read("0 1 a ( 1 2 )");
    ASCommand copy = command(0);
    EXPECT_EQ(copy.params, command(0).params);
    EXPECT_EQ(copy.onUpdate, command(0).onUpdate);
    ASCommand assigned;
    assigned = copy;
    EXPECT_EQ(assigned.params, copy.params);
    EXPECT_EQ(assigned.start, 0.0f);
    {
        ASCommand gone = copy;
    }
    // A copy going leaves the shared parameters alone.
    EXPECT_EQ(AktionsSkript::getParameterFloat(command(0), 1), 2.0f);
    script->clear();
    EXPECT_EQ(script->getCommandCount(), 0);
}

TEST_F(ActionScript, ReadsRemixTxtFromTheMiscFolderAndReportsAMissingOne)
{
    TempDirectory dir;
    const String savedBase = baseDirectory;
    baseDirectory = dir.path().c_str();
    const std::string config = "miscPath \"misc/\"\n";
    demoConfig.clear();
    demoConfig.parseText(config.data(), int(config.size()));

    read("0 1 a ( )");
    script->read();
    EXPECT_EQ(script->getCommandCount(), 0);
    const std::string missing = "TimingScriptFile::read - file not found:remix, looked for as " + dir.path() +
                                "misc/remix.txt (miscPath \"misc/\")";
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, missing);
    EXPECT_EQ(capture.boxes()[0].caption, missing);

    dir.write("misc/remix.txt", "1 2 setKey ( 3 )\n= seed ( 4 )");
    capture.clear();
    script->read();
    ASSERT_EQ(script->getCommandCount(), 2);
    EXPECT_EQ(AktionsSkript::getParameterFloat(command(1), 0), 4.0f);
    EXPECT_TRUE(capture.boxes().empty());

    // An empty file is reported with its path.
    dir.write("misc/remix.txt", "\n");
    script->read();
    EXPECT_EQ(script->getCommandCount(), 0);
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "TimingScriptFile::read - no command in:" + dir.path() + "misc/remix.txt");

    demoConfig.clear();
    baseDirectory = savedBase;
}
