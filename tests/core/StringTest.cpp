#include "core/String.h"

#include "tests/support/DebugCapture.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

TEST(StringTest, NumberTexts)
{
    struct Case {
        String text;
        const char* expected;
    } cases[] = {
        {String(-42), "-42"},
        {String(0), "0"},
        {String(INT_MIN), "-2147483648"},
        {String(0.05f), "0.0500"},
        {String(3.14159f), "3.1415"}, // truncated, never rounded
        {String(7.0f), "7.0000"},
        {String(-0.5f), "-0.5000"},
        {String(-0.0f), "0.0000"},
        {String(120.0f), "120.0000"},
        {String(16777216.0f), "16777216.0000"},
        {String(-1.0f / 0.0f), "-inf"},
        {String("x=") + 5 + ',' + 2.5f, "x=5,2.5000"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.text.getCString(), c.expected);
    // Past the integer range the digits drift (single-precision division) but the text
    // keeps its shape instead of overflowing.
    String huge(1e10f);
    EXPECT_EQ(huge.getLength(), 16);
    EXPECT_EQ(huge.find(".0000"), 11);
}

TEST(StringTest, Parsers)
{
    struct FloatCase {
        const char* text;
        float expected;
    } floats[] = {
        {"1.5e2", 150.0f}, {"1.5E2", 1.5f}, {"-.25", -0.25f}, {"2.5e-1", 0.25f}, {"+3", 3.0f},
        {" 3", 0.0f},      {"abc", 0.0f},   {"", 0.0f},       {"12.5x", 12.5f},
        // Exponents past the 32-bit powers of ten.
        {"1e10", 1e10f},   {"2.5e12", 2.5e12f}, {"3e-12", 3e-12f}, {"0e50", 0.0f},
    };
    for (const FloatCase& c : floats)
        EXPECT_FLOAT_EQ(String(c.text).getFloat(), c.expected) << c.text;

    struct IntCase {
        const char* text;
        int expected;
    } ints[] = {{"12abc", 12}, {"abc", 0}, {"-7.9", -7}, {"+15", 15}, {"1e3", 1},
                {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
                // Past the range the nearest end, not a wrapped value that passes for a small one.
                {"4294967297", INT32_MAX}, {"2147483648", INT32_MAX}, {"-2147483649", INT32_MIN},
                {"-99999999999999999999999", INT32_MIN}};
    for (const IntCase& c : ints)
        EXPECT_EQ(String(c.text).getInt(), c.expected) << c.text;
}

// Texts past the float range on the way in give the nearest finite value, never an infinity
// or a NaN: the largest float with the sign for an overflow, the value itself where the digits
// or the exponent alone overflow but the whole does not, zero or a denormal for an underflow.
TEST(StringTest, GetFloatStaysFiniteAndNearest)
{
    const std::string forty(40, '1');      // 1.11e39, past the float range by itself
    const std::string fortyZeros(40, '0'); // the integer part 0 however long
    struct Case {
        std::string text;
        float expected;
    } cases[] = {
        {"0e400", 0.0f},
        {"-0e400", -0.0f},
        {"0.0e99999999999", 0.0f},
        {"1e39", FLT_MAX},
        {"-1e39", -FLT_MAX},
        {"1e400", FLT_MAX},
        {"-2.5e99999", -FLT_MAX},
        {"3.4028235e38", FLT_MAX},
        {"1e38", 1e38f},
        {forty, FLT_MAX},
        {"-" + forty, -FLT_MAX},
        {forty + "e-30", 1111111111.1f},
        {forty + ".5e-39", 1.11111111111f},
        {fortyZeros + "1e-400", 0.0f},
        {"1e-400", 0.0f},
        {"1e-99999999999", 0.0f},
        {"-1e-50", -0.0f},
        {"1e-40", 1e-40f},
        {"e400", 0.0f},
        {".e400", 0.0f},
    };
    for (const Case& c : cases) {
        const float v = String(c.text.c_str()).getFloat();
        EXPECT_TRUE(std::isfinite(v)) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
        EXPECT_EQ(std::signbit(v), std::signbit(c.expected)) << c.text;
    }
}

TEST(StringTest, GetBoolLooksAtTheFirstCharacter)
{
    struct Case {
        const char* text;
        bool expected;
        bool logged;
    } cases[] = {{"true", true, false}, {"TRUE", true, false}, {"1", true, false},   {"false", false, false},
                 {"0", false, false},   {"yes", false, true},  {"", false, true}};
    for (const Case& c : cases) {
        DebugCapture capture;
        EXPECT_EQ(String(c.text).getBool(), c.expected) << c.text;
        EXPECT_EQ(capture.count("String::getBool - fq"), c.logged ? 1 : 0) << c.text;
    }
}

TEST(StringTest, EditingAndSearching)
{
    String banana("banana");
    banana.replace("a", "xy");
    EXPECT_EQ(banana, "bxynana");
    banana.replace("zz", "q");
    EXPECT_EQ(banana, "bxynana");

    struct EraseCase {
        int position, count;
        const char* expected;
    } erases[] = {{3, 100, "abc"}, {6, 1, "abcdef"}, {0, 2, "cdef"}, {2, 2, "abef"}};
    for (const EraseCase& c : erases) {
        String s("abcdef");
        s.erase(c.position, c.count);
        EXPECT_EQ(s, c.expected) << c.position << "," << c.count;
    }

    struct InsertCase {
        int position;
        const char* expected;
    } inserts[] = {{1, "XYabc"}, {2, "aXYbc"}, {4, "abcXY"}, {0, "abc"}, {-1, "abc"}};
    for (const InsertCase& c : inserts) {
        String s("abc");
        s.insert("XY", c.position);
        EXPECT_EQ(s, c.expected) << c.position;
    }

    EXPECT_EQ(String("abc").find(""), 0);
    EXPECT_EQ(String("abc").find("abcd"), -1);
    EXPECT_EQ(String("abcbc").find("bc"), 1);
    EXPECT_EQ(String("abc").find("c"), 2);
    EXPECT_EQ(String("MiXeD 9").toLower(), "mixed 9");
    EXPECT_NE(String("ab"), String("abc"));
    EXPECT_NE(String("abc"), "ab");
}

TEST(StringTest, PathHelpers)
{
    struct Case {
        const char* path;
        const char* base;
        const char* extension;
        const char* dir;
    } cases[] = {
        {"textures/Wall.Big.jpg", "Wall.Big", "jpg", "textures/"},
        // A folder's dot is no extension's.
        {"a.b/c", "c", "a.b/c", "a.b/"},
        {"./my.scenes/room.wrl", "room", "wrl", "./my.scenes/"},
        {".room.wrl", ".room", "wrl", ""},
        {"room.", "room", "", ""},
        {"dir/", "", "dir/", "dir/"},
        {"x", "x", "x", ""},
        {"readme", "readme", "readme", ""},
        {"C:\\data\\scene.wrl", "scene", "wrl", "C:\\data\\"},
        {"scene.wrl", "scene", "wrl", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        String s(c.path);
        EXPECT_EQ(s.getBaseName(), c.base) << c.path;
        EXPECT_EQ(s.getExtension(), c.extension) << c.path;
        EXPECT_EQ(s.getPath(), c.dir) << c.path;
    }
}

// Base name and extension take apart what the file layer builds: folder, name, ".", extension,
// whatever dots the folder and the name hold.
TEST(StringTest, PathHelpersUndoTheFileLayersNameAndExtension)
{
    for (const char* folder : {"", "data/vrml/", "./my.scenes/", "C:\\my.data\\"})
        for (const char* name : {"room", "room.v2", "city.tar", ".room", "a..b", ""})
            for (const char* extension : {"wrl", "qvn"}) {
                const String path = String(folder) + name + "." + extension;
                SCOPED_TRACE(path.getCString());
                EXPECT_EQ(path.getBaseName(), name);
                EXPECT_EQ(path.getExtension(), extension);
                EXPECT_EQ(path.getPath(), folder);
            }
}

TEST(StringTest, CopiesAreIndependent)
{
    String a("one");
    String b(a);
    b += String("two");
    String& same = a;
    a = same; // self-assignment keeps the text
    EXPECT_EQ(a, "one");
    EXPECT_EQ(b, "onetwo");
    EXPECT_EQ(b.getLength(), 6);
    String c = a + b;
    EXPECT_EQ(a, "one");
    EXPECT_EQ(c, "oneonetwo");
    c = static_cast<const char*>(nullptr);
    EXPECT_EQ(c, "");
}
