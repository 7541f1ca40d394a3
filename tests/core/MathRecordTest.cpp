/*
 * Checks how the core math types write themselves through wFile: the byte size of each record, the
 * order of its fields on disk, and that import reads back what serialize wrote. The fixture gives
 * every test its own file in the temporary directory and deletes it afterwards. Its write helper
 * runs a writer against a wFile opened with true, then reads the whole file back as raw bytes.
 * Reading back goes through a second wFile opened with false, which imports the records in the
 * order they were written.
 */
#include "core/Color.h"
#include "core/Frustum.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "core/ViewPort.h"
#include "core/wFile.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {
// Each case writes through a wFile into its own temporary file.
class MathRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep concurrent runs and different tests from sharing a
        // file.
        path = (std::filesystem::temp_directory_path() /
                ("core-record-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin"))
                   .string();
    }
    void TearDown() override { std::filesystem::remove(path); }

    // Returns the file's bytes after writer has run. If the file cannot be opened it returns an
    // empty vector, which makes the size checks fail.
    std::vector<unsigned char> write(const std::function<void(wFile*)>& writer)
    {
        {
            // The wFile lives only in this block, so it is destroyed before the file is reopened
            // below with fopen.
            wFile file(path.c_str(), true);
            writer(&file);
        }
        std::vector<unsigned char> bytes;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            int c;
            while ((c = std::fgetc(f)) != EOF)
                bytes.push_back(static_cast<unsigned char>(c));
            std::fclose(f);
        }
        return bytes;
    }

    std::string path;
};

} // namespace

TEST_F(MathRecordTest, SizesOfEachRecord)
{
    Color color(0.1f, 0.2f, 0.3f, 0.4f);
    Vector vector(1, 2, 3);
    Matrix matrix(Vector(4, 5, 6));
    Quaternion quaternion(0, 1, 0, 0.5f);
    ViewPort viewPort(0, 0, 640, 480, 0, 1);
    Frustum frustum(-1, -2, 3, 4, 0.5f, 100, true);
    struct Case {
        const char* name;
        std::function<void(wFile*)> writer;
        size_t size;
    } cases[] = {
        {"Color", [&](wFile* f) { color.serialize(f); }, 16},
        {"Vector", [&](wFile* f) { vector.serialize(f); }, 12},
        {"Matrix", [&](wFile* f) { matrix.serialize(f); }, 64},
        {"Quaternion", [&](wFile* f) { quaternion.serialize(f); }, 16},
        {"ViewPort", [&](wFile* f) { viewPort.serialize(f); }, 24},
        {"Frustum", [&](wFile* f) { frustum.serialize(f); }, 26},
    };
    // Frustum's 26 bytes are six floats plus two one-byte flags, as FieldOrderOnDisk shows.
    // Matrix's 64 bytes are sixteen floats, and ViewPort's 24 are six.
    for (const Case& c : cases)
        EXPECT_EQ(write(c.writer).size(), c.size) << c.name;
}

TEST_F(MathRecordTest, FieldOrderOnDisk)
{
    // Frustum: constructor order (left, bottom, right, top) but record order left, right, bottom, top.
    Frustum frustum(-1, -2, 3, 4, 0.5f, 100, true);
    // With useAspect off, the last byte is 0. The orthographic flag, true in the constructor,
    // gives 1 at byte 24.
    frustum.setUseAspect(false);
    std::vector<unsigned char> bytes = write([&](wFile* f) { frustum.serialize(f); });
    ASSERT_EQ(bytes.size(), 26u);
    float floats[6];
    // The floats are copied straight from the bytes, so the check assumes the file uses this
    // machine's float layout.
    std::memcpy(floats, bytes.data(), 24);
    const float expected[6] = {-1, 3, -2, 4, 0.5f, 100};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(floats[i], expected[i]) << i;
    EXPECT_EQ(bytes[24], 1);
    EXPECT_EQ(bytes[25], 0);

    std::vector<unsigned char> matrixBytes = write([](wFile* f) { Matrix(Vector(7, 8, 9)).serialize(f); });
    float m[16];
    std::memcpy(m, matrixBytes.data(), 64);
    EXPECT_EQ(m[12], 7.0f); // row 3 holds the translation
    EXPECT_EQ(m[14], 9.0f);

    // The other records keep their fields in declaration order.
    struct Case {
        const char* name;
        std::function<void(wFile*)> writer;
        std::vector<float> expected;
    } cases[] = {
        {"Color", [](wFile* f) { Color(0.1f, 0.2f, 0.3f, 0.4f).serialize(f); }, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"Vector", [](wFile* f) { Vector(1, 2, 3).serialize(f); }, {1, 2, 3}},
        {"Quaternion", [](wFile* f) { Quaternion(5, 6, 7, 8).serialize(f); }, {5, 6, 7, 8}},
        {"ViewPort", [](wFile* f) { ViewPort(1, 2, 3, 4, 5, 6).serialize(f); }, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> record = write(c.writer);
        // Each record must hold exactly four bytes per expected float before the values are
        // compared.
        ASSERT_EQ(record.size(), c.expected.size() * 4) << c.name;
        std::vector<float> values(c.expected.size());
        std::memcpy(values.data(), record.data(), record.size());
        EXPECT_EQ(values, c.expected) << c.name;
    }
}

TEST_F(MathRecordTest, RoundTrips)
{
    Frustum frustum(-1, -2, 3, 4, 0.5f, 100, true);
    frustum.setUseAspect(false);
    Matrix matrix;
    matrix.rotationY(0.3f);
    matrix.setTranslation(1, 2, 3);
    write([&](wFile* f) {
        frustum.serialize(f);
        Quaternion(0, 1, 0, 2).serialize(f);
        matrix.serialize(f);
        Color(0.1f, 0.2f, 0.3f, 0.4f).serialize(f);
        ViewPort(1, 2, 3, 4, 5, 6).serialize(f);
        Vector(7, 8, 9).serialize(f);
    });

    Frustum frustumBack;
    Quaternion quaternionBack;
    Matrix matrixBack;
    Color colorBack;
    ViewPort viewPortBack;
    Vector vectorBack;
    {
        // Records are imported in the order they were written. A different order would read one
        // record's bytes as another's.
        wFile file(path.c_str(), false);
        frustumBack.import(&file);
        quaternionBack.import(&file);
        matrixBack.import(&file);
        colorBack.import(&file);
        viewPortBack.import(&file);
        vectorBack.import(&file);
        // Zero bytes left means the six imports consumed exactly the 26 + 16 + 64 + 16 + 24 + 12 =
        // 158 bytes written.
        EXPECT_EQ(file.bytesLeft(), 0u);
        EXPECT_FALSE(file.isDamaged());
    }
    // Left, right and bottom come from the record's first three floats, which shows that import
    // follows the same swapped field order as serialize.
    EXPECT_EQ(frustumBack.left, -1.0f);
    EXPECT_EQ(frustumBack.right, 3.0f);
    EXPECT_EQ(frustumBack.bottom, -2.0f);
    EXPECT_EQ(frustumBack.far, 100.0f);
    EXPECT_TRUE(frustumBack.orthographic);
    EXPECT_FALSE(frustumBack.useAspect);
    EXPECT_EQ(quaternionBack.y, 1.0f);
    EXPECT_EQ(quaternionBack.w, 2.0f);
    EXPECT_TRUE(matrixBack.equals(matrix));
    EXPECT_EQ(colorBack.b, 0.3f);
    EXPECT_EQ(colorBack.a, 0.4f);
    EXPECT_EQ(viewPortBack.minZ, 5.0f);
    EXPECT_EQ(viewPortBack.maxZ, 6.0f);
    EXPECT_EQ(vectorBack.z, 9.0f);
}
