/*
 * Checks how Array and String records are written to and read back from a wFile, and what a read
 * does with a count or length that the bytes left cannot hold. store writes each test's bytes
 * twice, straight to disk and through a packed wFile, so every damaged-record case runs over both
 * read paths. A rejected record leaves the value empty and marks the file damaged.
 */
#include "core/Array.h"
#include "core/String.h"
#include "core/wFile.h"

#include "tests/core/FileLayerFixture.h"

#include <cstdint>
#include <cstring>

class FileRecordTest : public FileLayerFixture {
protected:
    // The same bytes as a plain file and as a packed one, so both read paths are covered.
    std::vector<std::string> store(const std::string& bytes)
    {
        dir.write("record.bin", bytes);
        // The .dmo name makes this a packed write, and close finishes the stream before either
        // file is read.
        wFile packed((dir.path() + "record.dmo").c_str(), true);
        packed.write(bytes.data(), static_cast<unsigned>(bytes.size()));
        packed.close();
        return {dir.path() + "record.bin", dir.path() + "record.dmo"};
    }
};

TEST_F(FileRecordTest, ArraysAndStringsRoundTrip)
{
    {
        wFile out((dir.path() + "r.qvn").c_str(), true);
        Array<float> values;
        values.add(1.5f);
        values.add(-2.0f);
        values.add(3.25f);
        values.serialize(&out);
        String("abc").serialize(&out);
        // 16 bytes of array (a 4-byte count and three 4-byte floats) and 8 of string (a 4-byte
        // length, "abc" and its zero); the position counts record bytes although .qvn is packed.
        EXPECT_EQ(out.getPosition(), 16u + 8u);
    }
    wFile in((dir.path() + "r.qvn").c_str(), false);
    Array<float> values;
    // A value already present shows the import replaces the array rather than appending to it: the
    // size must come out 3, not 4.
    values.add(9.0f);
    values.import(&in);
    String text("old");
    text.import(&in);
    ASSERT_EQ(values.getSize(), 3);
    EXPECT_EQ(values[0], 1.5f);
    EXPECT_EQ(values[2], 3.25f);
    EXPECT_EQ(text, "abc");
    EXPECT_FALSE(in.isDamaged());

    // The record layout itself, in a plain file: a 32-bit count then the floats; a 32-bit
    // length then the characters and their terminating zero.
    {
        wFile out((dir.path() + "r.bin").c_str(), true);
        values.serialize(&out);
        text.serialize(&out);
    }
    auto f32 = [](float v) {
        std::string bytes(4, '\0');
        std::memcpy(&bytes[0], &v, 4);
        return bytes;
    };
    EXPECT_EQ(dir.read("r.bin"), u32(3) + f32(1.5f) + f32(-2.0f) + f32(3.25f) + u32(3) + std::string("abc\0", 4));
}

TEST_F(FileRecordTest, ArrayCountsThatCannotBeRightMarkTheFileDamaged)
{
    // A count of 3 with 11 bytes left needs 12; 0x7FFFFFFF four-byte values would need about 8 GB
    // behind a 16-byte tail.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"negative", u32(-1) + std::string(64, 'x')},
        {"more than left", u32(3) + std::string(11, 'x')},
        {"huge", u32(0x7FFFFFFF) + std::string(16, 'x')},
    };
    for (const Case& c : cases) {
        for (const std::string& path : store(c.bytes)) {
            wFile file(path.c_str(), false);
            Array<int> values;
            // The 7 already held must not survive a rejected count.
            values.add(7);
            values.import(&file);
            EXPECT_EQ(values.getSize(), 0) << c.what << " " << path;
            EXPECT_TRUE(file.isDamaged()) << c.what << " " << path;
        }
    }
}

TEST_F(FileRecordTest, StringLengthsThatCannotBeRightGiveTheEmptyString)
{
    // A length of 3 needs 4 bytes with the zero, so "abc" alone falls one short; a wrong byte
    // where the zero goes still yields the three characters and no damage.
    struct Case {
        const char* what;
        std::string bytes;
        const char* expected;
        bool damaged;
    } cases[] = {
        {"negative", u32(-5) + "abcdef", "", true},
        {"longer than left", u32(100) + "abc", "", true},
        {"no room for the zero", u32(3) + "abc", "", true},
        {"missing terminator", u32(3) + "abcX" + "tail", "abc", false},
        {"fine", u32(2) + std::string("hi\0", 3), "hi", false},
    };
    for (const Case& c : cases) {
        for (const std::string& path : store(c.bytes)) {
            wFile file(path.c_str(), false);
            String text("previous");
            text.import(&file);
            EXPECT_STREQ(text.getCString(), c.expected) << c.what << " " << path;
            // The stored length must agree with the characters, e.g. 2 for "hi", not keep the 8 of
            // "previous".
            EXPECT_EQ(text.getLength(), static_cast<int>(std::strlen(c.expected))) << c.what;
            EXPECT_EQ(file.isDamaged(), c.damaged) << c.what << " " << path;
        }
    }
}
