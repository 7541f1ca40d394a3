/*
 * Tests wFile and the path helpers around it. makePath joins baseDirectory with the directory
 * configured for a category, and names ending in qvn, dmo or pkd are written and read as one zlib
 * stream of their whole content. Opening for reading calls a loading hook and falls back to any
 * letter case; reads past the end or from a file that never opened fill zeros. Trouble surfaces as
 * log lines, message boxes and a pending quit, which the fixture's capture and message queue
 * record. While a packed write runs, and after one fails, the old file stays as it was.
 */
#include "core/wFile.h"

#include "tests/core/FileLayerFixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <zlib.h>

namespace {

// Text, runs and noise, so the stream has literal, match and stored parts.
std::string mixedBytes(std::size_t n, unsigned seed)
{
    // Seeded, so a size and seed give the same bytes on every run.
    std::mt19937 random(seed);
    std::string bytes;
    while (bytes.size() < n) {
        switch (random() % 3) {
        case 0: bytes += "the quick brown fox jumps over the lazy dog "; break;
        // A run of up to 199 copies of one random byte.
        case 1: bytes.append(random() % 200, static_cast<char>(random())); break;
        default:
            for (int i = 0; i < 64; ++i)
                bytes += static_cast<char>(random());
        }
    }
    // The last piece may overshoot n; cut back to exactly n.
    bytes.resize(n);
    return bytes;
}

std::string zlibInflate(const std::string& stream, std::size_t expected)
{
    // 16 spare bytes let a stream that inflates slightly past the expected size come back whole,
    // so the comparison shows the extra bytes instead of uncompress failing on a short buffer.
    std::string out(expected + 16, '\0');
    uLongf length = static_cast<uLongf>(out.size());
    // Any zlib error gives a marker string, so a failure shows in the comparison rather than as an
    // empty result.
    if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &length, reinterpret_cast<const Bytef*>(stream.data()),
                   static_cast<uLong>(stream.size())) != Z_OK)
        return "<not a zlib stream>";
    out.resize(length);
    return out;
}

void writeThroughFile(const std::string& path, const std::string& bytes)
{
    // The true flag opens for writing; a packed name makes this a compressed write.
    wFile file(path.c_str(), true);
    ASSERT_TRUE(file.isOpen());
    file.write(bytes.data(), static_cast<unsigned>(bytes.size()));
    // Closed here so the whole stream is on disk before the caller reads it.
    file.close();
}

std::string readThroughFile(const std::string& path)
{
    wFile file(path.c_str(), false);
    if (!file.isOpen())
        return "<closed>";
    // size() is the unpacked length for a packed file, so the buffer fits the content rather than
    // the stream.
    std::string bytes(file.size(), '\0');
    file.read(&bytes[0], static_cast<unsigned>(bytes.size()));
    return bytes;
}

// Counted by countHook; the hook test sets it to zero before installing the hook.
int hookCalls = 0;
void countHook()
{
    ++hookCalls;
}

} // namespace

using FileTest = FileLayerFixture;

TEST_F(FileTest, MakePathMapsCategoriesToConfiguredDirectories)
{
    // A Windows-style base shows that paths are joined as text: no separator is added or
    // converted.
    baseDirectory = "C:\\demo\\";
    config("objectPath \"objects\\\"  demoPath \"D:\\cache\\\"  texturePath \"/data/tex/\"\n"
           "musicPath \"\"  levelPath \"lv/\"  miscPath \"misc\\\"  vrmlPath \"w\\\"");
    struct Case {
        const char* name;
        const char* extension;
        const char* category;
        const char* expected;
    } cases[] = {
        {"scene", "qvn", "QVN", "C:\\demo\\objects\\scene.qvn"},   // category lowered, relative
        {"scene", "qvn", "main", "C:\\demo\\scene.qvn"},           // the base directory itself
        {"take1", "dmo", "Demo", "D:\\cache\\take1.dmo"},           // drive letter: absolute
        {"wall", "jpg", "Textures", "/data/tex/wall.jpg"},          // leading "/": absolute
        {"song", "ogg", "music", "C:\\demo\\song.ogg"},             // empty: the base directory
        {"l1", "txt", "level", "C:\\demo\\lv/l1.txt"},              // no separator added
        {"m", "fnt", "misc", "C:\\demo\\misc\\m.fnt"},
        {"x", "wrl", "vrml", "C:\\demo\\w\\x.wrl"},
        {"x", "y", "nonsense", "C:\\demo\\x.y"},                   // unknown: the base directory
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(makePath(c.name, c.extension, c.category).getCString()), c.expected) << c.category;
}

TEST_F(FileTest, MakePathReportsWhetherTheFileExists)
{
    config("texturePath \"textures/\"");
    dir.write("textures/wall.jpg", "x");
    bool exists = false;
    EXPECT_EQ(std::string(makePath("wall", "jpg", "textures", &exists).getCString()), dir.path() + "textures/wall.jpg");
    EXPECT_TRUE(exists);
    // The same flag is cleared when the file is missing, not left over from the previous call.
    makePath("floor", "jpg", "textures", &exists);
    EXPECT_FALSE(exists);
    // A directory is not a data file.
    makePath("textures", "", "main", &exists);
    EXPECT_FALSE(exists);
}

TEST_F(FileTest, OpeningAcceptsBackslashesAndFallsBackToAnyCase)
{
    dir.write("Textures/Sub/Wall.JPG", "pixels");
    // The file exists only as Textures/Sub/Wall.JPG; backslashes and another case still reach it.
    EXPECT_EQ(readThroughFile(dir.path() + "textures\\sub\\wall.jpg"), "pixels");
    EXPECT_TRUE(fileExists((dir.path() + "TEXTURES/sub/WALL.jpg").c_str()));
    // A different extension is not a case variant, so nothing matches.
    EXPECT_FALSE(fileExists((dir.path() + "textures/sub/wall.jpeg").c_str()));
}

TEST_F(FileTest, PackedExtensionsAreExactAndCaseSensitive)
{
    struct Case {
        const char* name;
        bool packed;
    } cases[] = {{"a.qvn", true}, {"b.dmo", true},  {"c.pkd", true},      {"dmo", true},
                 {"data.DMO", false}, {"x.Qvn", false}, {"x.qvn.bak", false}, {"x.jpg", false}};
    for (const Case& c : cases)
        EXPECT_EQ(wFile::isPackedName(c.name), c.packed) << c.name;
}

TEST_F(FileTest, PackedFilesRoundTripAsOneZlibStream)
{
    // An empty content, one byte, and enough to fill many parts of the stream.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(300000)}) {
        std::string bytes = mixedBytes(size, 7);
        std::string path = dir.path() + "scene.qvn";
        writeThroughFile(path, bytes);
        std::string onDisk = dir.read("scene.qvn");
        // Plain zlib uncompress reads the file on disk, so a packed file is a single standard zlib
        // stream with nothing around it.
        EXPECT_EQ(zlibInflate(onDisk, size), bytes) << size;
        EXPECT_EQ(readThroughFile(path), bytes) << size;
        EXPECT_FALSE(dir.exists("scene.qvn.tmp"));
    }
    // The same name with another case of extension is a plain file.
    writeThroughFile(dir.path() + "data.DMO", "plain");
    EXPECT_EQ(dir.read("data.DMO"), "plain");
}

TEST_F(FileTest, ReadsAStreamWrittenByPythonsZlib)
{
    std::string bytes = mixedBytes(50000, 3);
    dir.write("input.bin", bytes);
    std::string script = "import zlib; d=open('" + dir.path() + "input.bin','rb').read(); open('" + dir.path() +
                         "take.dmo','wb').write(zlib.compress(d, 6))";
    // Needs python3 on the path; it gives a level-6 stream from another zlib writer to read.
    ASSERT_EQ(std::system(("python3 -c \"" + script + "\"").c_str()), 0);
    EXPECT_EQ(readThroughFile(dir.path() + "take.dmo"), bytes);
}

TEST_F(FileTest, DamagedPackedFilesStayClosedAndYieldNothing)
{
    std::string bytes = mixedBytes(20000, 5);
    writeThroughFile(dir.path() + "good.qvn", bytes);
    std::string stream = dir.read("good.qvn");
    std::string corrupt = stream;
    // 16 bytes from a third of the way in are flipped with 0x5A, keeping the length but spoiling
    // the content.
    for (std::size_t i = stream.size() / 3; i < stream.size() / 3 + 16; ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {{"truncated.qvn", stream.substr(0, stream.size() / 2)},
                 {"corrupt.qvn", corrupt},
                 {"noise.qvn", mixedBytes(500, 9)},
                 {"empty.qvn", ""}};
    for (const Case& c : cases) {
        dir.write(c.name, c.content);
        // Cleared per case, so the single box and log line checked below belong to this file
        // alone.
        capture.clear();
        platform::resetMessageQueue();
        wFile file((dir.path() + c.name).c_str(), false);
        EXPECT_FALSE(file.isOpen()) << c.name;
        EXPECT_TRUE(capture.contains("wFile::open - damaged packed file:[" + dir.path() + c.name + "]")) << c.name;
        unsigned char probe[8];
        // 0xAB in the buffer shows that the read overwrites it with zeros rather than leaving it.
        std::memset(probe, 0xAB, sizeof(probe));
        file.read(probe, sizeof(probe));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(probe), 8), std::string(8, '\0')) << c.name;
        // Reading a file that never opened is fatal and shows exactly one box.
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"wFile::read - error"}) << c.name;
    }
}

TEST_F(FileTest, ShortReadsCopyWhatExistsZeroTheRestAndReportOnce)
{
    // The same ten bytes packed and plain, so both read paths are held to the same rule.
    writeThroughFile(dir.path() + "ten.dmo", "0123456789");
    dir.write("ten.txt", "0123456789");
    for (const char* name : {"ten.dmo", "ten.txt"}) {
        capture.clear();
        wFile file((dir.path() + name).c_str(), false);
        char head[4];
        file.read(head, 4);
        EXPECT_EQ(file.bytesLeft(), 6u) << name;
        char tail[10];
        std::memset(tail, '#', sizeof(tail));
        // Ten asked, six left: "456789" copied and four zeros after it.
        file.read(tail, 10);
        EXPECT_EQ(std::string(tail, 10), std::string("456789") + std::string(4, '\0')) << name;
        EXPECT_TRUE(file.isDamaged()) << name;
        EXPECT_EQ(file.bytesLeft(), 0u) << name;
        // Past the end every byte is zero.
        file.read(tail, 2);
        EXPECT_EQ(std::string(tail, 2), std::string(2, '\0')) << name;
        // Two short reads, one log line.
        EXPECT_EQ(capture.count(std::string("wFile::read - damaged file:[") + dir.path() + name + "]"), 1) << name;
        // Unlike a read from an unopened file, a short read shows no box.
        EXPECT_TRUE(capture.boxes().empty()) << name;
    }
}

TEST_F(FileTest, AMissingFileLogsOnOpenAndItsFirstReadIsFatal)
{
    wFile file((dir.path() + "missing.txt").c_str(), false);
    EXPECT_FALSE(file.isOpen());
    // The container look-up's line: its fixed word, the name right behind it.
    EXPECT_TRUE(capture.contains("NotFoundContainerFile1" + dir.path() + "missing.txt"));
    EXPECT_TRUE(capture.contains("wFile::open - error not known1"));
    // A packed file's look-up has a word of its own.
    capture.clear();
    {
        wFile packed((dir.path() + "missing.qvn").c_str(), false);
        EXPECT_FALSE(packed.isOpen());
    }
    EXPECT_TRUE(capture.contains("NotFoundContainerFile2" + dir.path() + "missing.qvn"));
    EXPECT_TRUE(capture.contains("wFile::open - error not known2"));
    // Chatter, for the log alone.
    EXPECT_TRUE(capture.userLines().empty());
    capture.clear();
    EXPECT_TRUE(capture.boxes().empty());
    // A nonzero start shows the failed read writes zeros into the buffer.
    std::int32_t count = 12345;
    file.read(&count, 4);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"wFile::read - error"});
    EXPECT_TRUE(platform::isQuitPending());
    // size() on an unopened file gives 0 and adds a box of its own, checked as the last one.
    EXPECT_EQ(file.size(), 0u);
    EXPECT_EQ(boxTexts().back(), "wFile::size - file not opened");
}

TEST_F(FileTest, AFailedPackedWriteLeavesTheOldFileInPlace)
{
    std::string old = mixedBytes(1000, 1);
    writeThroughFile(dir.path() + "keep.pkd", old);
    std::string oldStream = dir.read("keep.pkd");
    {
        // Opening for writing leaves the old packed file on disk until the write finishes.
        wFile file((dir.path() + "keep.pkd").c_str(), true);
        std::string chunk(1 << 20, 'z');
        // Still the old file while the new one is being written.
        file.write(chunk.data(), static_cast<unsigned>(chunk.size()));
        EXPECT_EQ(dir.read("keep.pkd"), oldStream);
        // One chunk is 1 MB; 21 of them (22,020,096 bytes) pass the 20 MB the open message names.
        for (int i = 0; i < 20; ++i)
            file.write(chunk.data(), static_cast<unsigned>(chunk.size()));
        file.close();
    }
    // One box, naming the file that was not replaced.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"wFile::write - packed file larger than MAX_DECOMPRESSED_FILE:[" +
                                                   dir.path() + "keep.pkd]"});
    EXPECT_EQ(dir.read("keep.pkd"), oldStream);
    EXPECT_FALSE(dir.exists("keep.pkd.tmp"));
    // Nothing but the old file: no temporary file of any name is left.
    std::vector<std::string> left;
    // Every entry in the directory is listed, whatever a temporary file might be called.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"keep.pkd"});
}

// Reads are loading, found or not; a write (a scene cache a first run saves) is not.
TEST_F(FileTest, EveryReadCallsTheLoadingScreenHook)
{
    dir.write("a.txt", "a");
    hookCalls = 0;
    // The previous hook is saved and put back before the checks, so other tests keep it.
    FileOpenHook previous = setFileOpenHook(countHook);
    {
        wFile a((dir.path() + "a.txt").c_str(), false);
        wFile b((dir.path() + "missing.txt").c_str(), false);
        // The write does not count: the two reads, found or missing, make the 2.
        wFile c((dir.path() + "out.qvn").c_str(), true);
    }
    setFileOpenHook(previous);
    EXPECT_EQ(hookCalls, 2);
}

TEST_F(FileTest, BaseDirectoryComesFromTheRunningExecutable)
{
    // initFileIO sets baseDirectory and turns on both container flags the fixture left off.
    initFileIO();
    char buffer[4096];
    // readlink writes no terminating zero, so n is the length and one byte is kept spare.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    ASSERT_GT(n, 0);
    std::string exe(buffer, static_cast<std::size_t>(n));
    // rfind('/') + 1 keeps the trailing slash, the form baseDirectory is compared in.
    EXPECT_EQ(std::string(baseDirectory.getCString()), exe.substr(0, exe.rfind('/') + 1));
    EXPECT_TRUE(useContainer);
    EXPECT_TRUE(generateContainer);
    EXPECT_TRUE(capture.boxes().empty());

    struct Case {
        const char* directory;
        const char* expected;
    } cases[] = {{"/opt/demo/Release/", "/opt/demo/"},
                 {"/opt/demo/Debug/", "/opt/demo/"},
                 {"/opt/Debug/x/Release/", "/opt/x/"},
                 {"/opt/MyDebug/", "/opt/MyDebug/"},
                 {"/opt/demo/", "/opt/demo/"}};
    // Only a whole Release or Debug folder is taken out, anywhere in the path:
    // /opt/Debug/x/Release/ loses both, /opt/MyDebug/ keeps its name.
    for (const Case& c : cases)
        EXPECT_EQ(std::string(removeBuildTypeFolder(c.directory).getCString()), c.expected) << c.directory;
}

TEST_F(FileTest, PackedContentBeyondTheLimitIsTooLargeAndAtTheLimitReads)
{
    struct Case {
        const char* name;
        std::size_t size;
        bool opens;
    } cases[] = {{"limit.qvn", MAX_DECOMPRESSED_FILE, true}, {"over.qvn", MAX_DECOMPRESSED_FILE + std::size_t(1), false}};
    for (const Case& c : cases) {
        // Zeros pack small; the stream itself is complete and sound.
        std::string content(c.size, '\0');
        content.back() = 'e';
        // compressBound is the largest stream this size can need; compress2 shrinks length to the
        // real one.
        uLongf length = compressBound(static_cast<uLong>(content.size()));
        std::string stream(length, '\0');
        ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(&stream[0]), &length, reinterpret_cast<const Bytef*>(content.data()),
                            static_cast<uLong>(content.size()), 1),
                  Z_OK);
        stream.resize(length);
        dir.write(c.name, stream);
        capture.clear();
        platform::resetMessageQueue();
        wFile file((dir.path() + c.name).c_str(), false);
        // Exactly the limit opens, one byte more does not.
        EXPECT_EQ(file.isOpen(), c.opens) << c.name;
        if (c.opens) {
            // size() reports the unpacked size.
            EXPECT_EQ(file.size(), c.size) << c.name;
            EXPECT_TRUE(capture.boxes().empty()) << c.name;
        } else {
            EXPECT_EQ(boxTexts(), std::vector<std::string>{"wFile::open - packed file unpacks past "
                                                           "MAX_DECOMPRESSED_FILE (20 MB):[" + dir.path() + c.name + "]"})
                << c.name;
            // A refused file has no bytes to read.
            EXPECT_EQ(file.bytesLeft(), 0u) << c.name;
            EXPECT_TRUE(file.isTooLarge());
            // A reader that reports it as damage of its own gets no fatal error.
            capture.clear();
            wFile quiet;
            // The third argument asks for a quiet open: the file is still refused and marked too
            // large, but no box is shown, leaving the report to the caller.
            quiet.open((dir.path() + c.name).c_str(), false, true);
            EXPECT_FALSE(quiet.isOpen());
            EXPECT_TRUE(quiet.isTooLarge());
            EXPECT_TRUE(capture.boxes().empty());
        }
    }
}
