/*
 * Checks the VrmlImport tokenizer and value readers on small texts, then the VrmlVar typed getters
 * and a few tree-building cases. The lexer tests build a reader with nullptr, hand it a text with
 * setText, and pull tokens or values in order, comparing them with expected strings and numbers. A
 * DebugCapture set up around a read collects the diagnostic lines it writes, so an empty capture
 * means the read raised no complaint. The tree tests go through the VrmlTreeTest fixture and
 * compare outlines of the resulting sections.
 */
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "tests/scene/VrmlTree.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Every token of a text, read one by one until the reader gives the empty token.
std::vector<std::string> tokens(const std::string& text)
{
    VrmlImport reader(nullptr);
    reader.setText(text.data(), int(text.size()));
    std::vector<std::string> out;
    // The guard caps the loop at 1000 tokens, so a reader that never gave the empty token would
    // end the test instead of hanging; every case here yields far fewer.
    for (int guard = 0; guard < 1000; ++guard) {
        const String t = reader.readToken();
        if (t.isEmpty())
            break;
        // getCString turns the engine String into std::string, so whole token vectors compare with
        // EXPECT_EQ and print on failure.
        out.push_back(t.getCString());
    }
    return out;
}

using Tokens = std::vector<std::string>;

} // namespace

// Braces, brackets, parentheses and commas come out as one-character tokens even when glued to
// words, while blanks, a header line and comments give none.
TEST(VrmlLex, TokensSplitAtBlanksAndBracketsAndSkipComments)
{
    const struct {
        const char* text;
        Tokens expected;
    } cases[] = {
        {"", {}},
        {"  \t\r\n ", {}},
        {"a{b}c[d]e(f)g,h", {"a", "{", "b", "}", "c", "[", "d", "]", "e", "(", "f", ")", "g", ",", "h"}},
        {"#VRML V2.0 utf8\nTransform {", {"Transform", "{"}},
        // A '#' starts a comment only where a token starts.
        {"a#b c", {"a#b", "c"}},
        {"a #b c\nd", {"a", "d"}},
        {"a # comment at the end without a line break", {"a"}},
        {"a\r# one\r# two\rb", {"a", "b"}},
        // Quotes are word characters to the tokenizer.
        {"url \"x.jpg\"", {"url", "\"x.jpg\""}},
        {"0.5,0.5", {"0.5", ",", "0.5"}},
    };
    // The text is streamed after a failure so the failing case is named in the report.
    for (const auto& c : cases)
        EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

// Numbers as VRML 97 writes them, each read exactly as the engine's own rule reads the same
// number with a small 'e' (so the scenes that read before draw the same pixels). A word where
// a number belongs is named with the field and line, and read by the engine's rule.
TEST(VrmlLex, NumbersReadAsVrmlWritesThem)
{
    // Where a written form may round, the expected value is taken from String::getFloat on the
    // small-'e' spelling, so the comparison stays exact (EXPECT_EQ, not a tolerance).
    const struct {
        const char* written;
        float value;
    } floats[] = {
        {"1.5E-01", String("1.5e-01").getFloat()},
        {"60E-1", 6.0f},
        {"1.5E2", 150.0f},
        {"1e2", 100.0f},
        {"-2.25", -2.25f},
        {"+.5", 0.5f},
        {"5.", 5.0f},
        {"-7", -7.0f},
        {"0.1", String("0.1").getFloat()},
    };
    for (const auto& c : floats) {
        SCOPED_TRACE(c.written);
        // A fresh capture per case checks that a well-formed number writes no diagnostic line.
        DebugCapture capture;
        VrmlImport reader(nullptr);
        reader.setText(c.written, int(std::strlen(c.written)));
        EXPECT_EQ(reader.readFloat(), c.value);
        EXPECT_TRUE(capture.lines().empty());
    }
    const struct {
        const char* written;
        std::int32_t value;
    } ints[] = {{"-7", -7}, {"+12", 12}, {"0x1F", 31}, {"0XfF", 255}, {"-0x10", -16}, {"2147483648", 2147483647}};
    for (const auto& c : ints) {
        SCOPED_TRACE(c.written);
        DebugCapture capture;
        VrmlImport reader(nullptr);
        reader.setText(c.written, int(std::strlen(c.written)));
        EXPECT_EQ(reader.readInt(), c.value);
        EXPECT_TRUE(capture.lines().empty());
    }
}

TEST(VrmlLex, CommasBetweenValuesAreBlanks)
{
    DebugCapture capture;
    // Values glued to commas, spaced around them or followed by them all read as if the commas
    // were blanks: three floats for the vector, one int, four floats for the quaternion and the
    // last two for the 2-vector.
    const std::string text = "0.5,0.25, 0.125 ,1  0 1 0, 1.57  3,4";
    VrmlImport reader(nullptr);
    reader.setText(text.data(), int(text.size()));
    const Vector v = reader.readVector();
    EXPECT_EQ(v.x, 0.5f);
    EXPECT_EQ(v.y, 0.25f);
    EXPECT_EQ(v.z, 0.125f);
    EXPECT_EQ(reader.readInt(), 1);
    const Quaternion q = reader.readQuaternion();
    // The axis 0 1 0 goes to x, y, z and the fourth number, the angle 1.57, lands in w.
    EXPECT_EQ(q.y, 1.0f);
    EXPECT_EQ(q.w, 1.57f);
    const Vector uv = reader.readVector2();
    EXPECT_EQ(uv.x, 3.0f);
    EXPECT_EQ(uv.y, 4.0f);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(VrmlLex, BooleansReadByTheirFirstLetter)
{
    DebugCapture capture;
    const std::string text = "TRUE FALSE on t 0";
    VrmlImport reader(nullptr);
    reader.setText(text.data(), int(text.size()));
    EXPECT_TRUE(reader.readBool());
    EXPECT_FALSE(reader.readBool());
    // The capture is checked before "on" is read, so the one logged line is tied to that token.
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_FALSE(reader.readBool());
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"String::getBool - fq"});
    // "t" is read as true and "0" as false.
    EXPECT_TRUE(reader.readBool());
    EXPECT_FALSE(reader.readBool());
}

TEST(VrmlLex, TheHistoryKeepsTheLastRealTokensAtTheEnd)
{
    // The trailing comment leaves nothing after "three", so the fourth and fifth reads give the
    // empty token.
    const std::string text = "one two three # trailing comment";
    VrmlImport reader(nullptr);
    reader.setText(text.data(), int(text.size()));
    for (int i = 0; i < 3; ++i)
        reader.readToken();
    EXPECT_EQ(reader.readToken(), "");
    EXPECT_EQ(reader.readToken(), "");
    // Reads past the end do not shift the history: it still holds the last three real tokens.
    EXPECT_EQ(reader.getCurrentToken(), "three");
    EXPECT_EQ(reader.getPreviousToken(), "two");
    EXPECT_EQ(reader.getTokenBeforePrevious(), "one");
}

TEST(VrmlLex, QuotedStringsKeepWhatIsInsideAndTakeTheFirstOfAList)
{
    // Three statements: a bracketed list of two quoted names, a quoted text holding braces,
    // brackets and '#', and a quote left open to the end of the text.
    const std::string text = "url [ \"first name.jpg\" \"second.jpg\" ]\n"
                             "description \"a {b} [c] # d\"\n"
                             "open \"no closing quote";
    VrmlImport reader(nullptr);
    reader.setText(text.data(), int(text.size()));
    reader.readToken();
    // Called after "url", the read passes the '[' and gives the first name without its quotes and
    // with its inner space kept.
    EXPECT_EQ(reader.readQuotedString(), "first name.jpg");
    EXPECT_EQ(reader.getCurrentToken(), "first name.jpg");
    EXPECT_EQ(reader.getPreviousToken(), "url");
    // The second name is left to the following tokens.
    EXPECT_EQ(reader.readToken(), "\"second.jpg\"");
    EXPECT_EQ(reader.readToken(), "]");
    reader.readToken();
    // Inside quotes the braces, brackets and '#' neither split the text nor start a comment.
    EXPECT_EQ(reader.readString(), "a {b} [c] # d");
    reader.readToken();
    // An unclosed quote gives everything up to the end of the text, and a further read gives the
    // empty string.
    EXPECT_EQ(reader.readQuotedString(), "no closing quote");
    EXPECT_EQ(reader.readQuotedString(), "");
}

// The token buffer holds 511 characters: a longer word is cut there and its rest passed over.
TEST(VrmlLex, AWordLongerThanTheBufferIsCut)
{
    // Lengths just below, at and above the limit, and far above it; the "b" after the word must
    // still be the third token, so the cut-off rest is skipped, not read as a new word.
    for (int length : {510, 511, 512, 600, 5000}) {
        SCOPED_TRACE(length);
        const std::string word(std::size_t(length), 'w');
        const Tokens got = tokens("a " + word + " b");
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[1], word.substr(0, std::size_t(std::min(length, int(VrmlImport::MAX_TOKEN_LENGTH)))));
        EXPECT_EQ(got[2], "b");
    }
    // A quoted token of 702 characters (700 q plus two quotes) is cut to 511 the same way.
    const Tokens quoted = tokens("\"" + std::string(700, 'q') + "\"");
    ASSERT_EQ(quoted.size(), 1u);
    EXPECT_EQ(quoted[0].size(), 511u);
}

TEST_F(VrmlTreeTest, AnEmptyFileGivesAnEmptyRoot)
{
    // Empty text, blanks alone and a comment alone each still give a root, with no entries.
    for (const char* text : {"", "   ", "# only a comment"}) {
        SmartPtr<VrmlSection> root = parse(text);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->getCount(), 0) << text;
    }
}

TEST_F(VrmlTreeTest, FieldReadersAppendTypedValuesUnderTheirNames)
{
    SmartPtr<VrmlSection> root = parse("Viewpoint { position 1 2 3 orientation 0 1 0 0.5 fieldOfView 0.8 "
                                       "description \"Cam A\" jump TRUE }\n"
                                       "TimeSensor { loop TRUE cycleInterval 2.5 }\n"
                                       "Switch { whichChoice -1 }");
    const VrmlSection& viewpoint = *root->getEntry(0).getSection();
    // The Viewpoint lists only its first four fields; jump TRUE adds no entry.
    EXPECT_EQ(outline(viewpoint), (std::vector<std::string>{"Vector position", "Quaternion orientation",
                                                            "Float fieldOfView", "String description"}));
    Quaternion q;
    ASSERT_TRUE(viewpoint.getEntry(1).getQuaternion(q));
    EXPECT_FLOAT_EQ(q.w, 0.5f);
    String description;
    ASSERT_TRUE(viewpoint.getEntry(3).getString(description));
    EXPECT_EQ(description, "Cam A");

    const VrmlSection& timer = *root->getEntry(1).getSection();
    bool loop = false;
    float cycle = 0.0f;
    ASSERT_TRUE(timer.getEntry(0).getBool(loop));
    ASSERT_TRUE(timer.getEntry(1).getFloat(cycle));
    EXPECT_TRUE(loop);
    EXPECT_FLOAT_EQ(cycle, 2.5f);
    EXPECT_EQ(timer.getEntry(0).getKind(), VrmlVar::KIND_BOOL);

    std::int32_t which = 0;
    ASSERT_TRUE(root->getEntry(2).getSection()->getEntry(0).getInt(which));
    EXPECT_EQ(which, -1);
    // The whichChoice value is held as a typed Int, so -1 keeps its sign.
    EXPECT_EQ(root->getEntry(2).getSection()->getEntry(0).typeName, "Int");
}

// A getter of another kind leaves its output alone.
TEST(VrmlVarTest, TypedGettersAnswerOnlyForTheirKind)
{
    VrmlVar v;
    // A fresh VrmlVar holds nothing.
    EXPECT_EQ(v.getKind(), VrmlVar::KIND_NONE);
    v.setVector(Vector(1, 2, 3));
    float f = 7.0f;
    Quaternion q(9, 9, 9, 9);
    EXPECT_FALSE(v.getFloat(f));
    EXPECT_FALSE(v.getQuaternion(q));
    EXPECT_FLOAT_EQ(f, 7.0f);
    EXPECT_FLOAT_EQ(q.x, 9.0f);
    EXPECT_EQ(v.getSection(), nullptr);
    EXPECT_EQ(v.getArray(), nullptr);
    // An int, unlike a vector, answers getFloat, giving 4 as 4.0.
    v.setInt(4);
    EXPECT_TRUE(v.getFloat(f));
    EXPECT_FLOAT_EQ(f, 4.0f);
    v.setString("x");
    String s;
    EXPECT_TRUE(v.getString(s));
    EXPECT_EQ(s, "x");
}
