/*
 * Checks the data set the generator builds. Every file must read through the engine, and a deleted
 * or broken file must be named by checkDataSet with its path and a reason. The manifest must name
 * each entry once with a generator, and regenerating an entry must give the built bytes.
 * AssetWriter tests check that a failed write keeps the old file and leaves nothing beside it.
 * Tests that damage files first copy the built tree into a TempDirectory and point
 * DataGenerator::useTree at the copy, so the built tree stays intact for the other tests.
 */
#include "tests/datagen/DataSetCheck.h"
#include "tests/datagen/DataSetFixture.h"

#include "core/Image.h"
#include "core/SafeFile.h"
#include "tests/support/DebugCapture.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/SongSynth.h"

#include <cerrno>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Each line ends in a newline, so a failure message shows one problem per line; an empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Whether a problem line starts with the text.
bool reported(const std::vector<std::string>& problems, const std::string& start)
{
    // rfind with position 0 can only match at the start, so this is a prefix test: the detail
    // after the prefix may vary.
    for (const std::string& line : problems)
        if (line.rfind(start, 0) == 0)
            return true;
    return false;
}

} // namespace

// checkDataSet gives one line per problem, so an empty list means every file read.
TEST_F(DataSetFixture, EveryFileOfTheBuiltDataSetReadsThroughTheEngine)
{
    const std::vector<std::string> problems = checkDataSet();
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// Each kind of file, deleted from a copy of the data set, is named by the check.
TEST_F(DataSetFixture, ACheckOfATreeWithAFileMissingNamesThatFile)
{
    // One file of each kind: a texture, an rlc file, the music, the demo and a scene.
    const struct {
        const char* category;
        const char* name;
        const char* extension;
    } cases[] = {
        {"textures", "FONT2Alpha", "jpg"}, {"misc", "FONTA32x32", "rlc"}, {"music", "music", "ogg"},
        {"demo", "performance", "dmo"},    {"vrml", "samplecube", "wrl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own fresh copy, so a file removed in one case does not add a second
        // problem to the next case.
        TempDirectory copy;
        fs::copy(builtTree() + "data", copy.path() + "data", fs::copy_options::recursive);
        // This comes before builtPath so that the path points into the copy and not into the built
        // tree.
        DataGenerator::useTree(copy.path(), config);
        const std::string path = builtPath(c.category, c.name, c.extension);
        // remove returns false when nothing was there, which would mean the path names no built
        // file.
        ASSERT_TRUE(fs::remove(path)) << path;

        const std::vector<std::string> problems = checkDataSet();
        // Exactly one problem: the missing file is named, and no other file is affected by its
        // loss.
        ASSERT_EQ(problems.size(), 1u) << joined(problems);
        EXPECT_EQ(problems[0], path + ": missing");
    }
}

TEST_F(DataSetFixture, AFileThatDoesNotDecodeIsNamedToo)
{
    TempDirectory copy;
    fs::copy(builtTree() + "data", copy.path() + "data", fs::copy_options::recursive);
    DataGenerator::useTree(copy.path(), config);
    const std::string picture = builtPath("textures", "samplechecker", "jpg");
    const std::string music = builtPath("music", "music", "ogg");
    const std::string scene = builtPath("vrml", "samplecube", "wrl");
    // Each reader rejects its file differently: the picture and music are plain text, and the
    // scene is valid VRML that holds no geometry.
    writeWholeFile(picture, "not a picture");
    writeWholeFile(music, "not music either");
    writeWholeFile(scene, "#VRML V2.0 utf8\nDEF Box Transform { children [ ] }\n");

    std::vector<std::string> problems = checkDataSet();
    ASSERT_EQ(problems.size(), 3u) << joined(problems);
    EXPECT_TRUE(reported(problems, picture + ": unreadable picture")) << joined(problems);
    // Only the "music" prefix is fixed; the decoder's detail after it is not.
    EXPECT_TRUE(reported(problems, music + ": music")) << joined(problems);
    EXPECT_TRUE(reported(problems, scene + ": scene without triangles")) << joined(problems);

    // A list without its bracket is the reader's fatal error.
    writeWholeFile(scene, "#VRML V2.0 utf8\n"
                          "Transform { children [ Shape { geometry IndexedFaceSet { coordIndex 0 1 2 -1 ] } } ] }");
    // The two other broken files still count, so the total stays at three.
    problems = checkDataSet();
    ASSERT_EQ(problems.size(), 3u) << joined(problems);
    // The reader's own message is passed through whole, with the line and the file it failed in.
    EXPECT_TRUE(reported(problems, scene + ": unreadable scene (VrmlImport::readArrayCoordIndex - couldn't read array, "
                                           "line 2 of " + scene + ")"))
        << joined(problems);
}

// No fixture: only the static manifest and the bundled configuration text are read.
TEST(DataSetManifest, NamesEachFileOnceAndHoldsWhatTheConfigurationNames)
{
    std::set<std::string> labels;
    for (int i = 0; i < AssetManifest::count(); ++i) {
        const AssetEntry& entry = AssetManifest::entry(i);
        // insert returns false as its second value for a label already in the set, which marks a
        // duplicate.
        EXPECT_TRUE(labels.insert(AssetManifest::label(entry)).second) << AssetManifest::label(entry);
        EXPECT_NE(entry.generate, nullptr) << AssetManifest::label(entry);
    }
    IniFile bundled;
    const std::string text = bundledConfig();
    bundled.parseText(text.data(), static_cast<int>(text.size()));
    // The music and demo the configuration names must be files the manifest can generate.
    EXPECT_NE(AssetManifest::find("music", bundled.getString("musicFileName").getCString(), "ogg"), nullptr);
    EXPECT_NE(AssetManifest::find("demo", bundled.getString("demoFileName").getCString(), "dmo"), nullptr);
    EXPECT_TRUE(bundled.getBool("musicOn"));
    EXPECT_FALSE(bundled.getBool("createMidi")) << "the performance is replayed, not played live";
    EXPECT_EQ(bundled.getInt("mode"), 1);
}

// Regenerating a file into a fresh directory gives the bytes the build wrote: the output
// does not depend on the run. The music takes seconds to encode; its determinism is checked
// on an excerpt (MusicFile tests).
class Regeneration : public DataSetFixture, public ::testing::WithParamInterface<int> {};

namespace {
// Every manifest index except the music's entry; these indices become the parameters of the
// Regeneration suite.
std::vector<int> quickEntries()
{
    std::vector<int> indices;
    for (int i = 0; i < AssetManifest::count(); ++i)
        if (AssetManifest::entry(i).generate != writeMusic)
            indices.push_back(i);
    return indices;
}
} // namespace

TEST_P(Regeneration, GivesTheSameBytesAsTheBuild)
{
    // The test parameter is an index into the manifest.
    const AssetEntry& entry = AssetManifest::entry(GetParam());
    const std::string built = readWholeFile(DataGenerator::pathOf(entry));
    ASSERT_FALSE(built.empty());

    TempDirectory fresh;
    DataGenerator generator;
    // The run is given one entry's label, and the test expects exactly one report back.
    DataGenerator::Options options{fresh.path(), config, AssetManifest::label(entry)};
    // On failure, the last report's error is printed if any report exists.
    ASSERT_TRUE(generator.run(options)) << (generator.reports().empty() ? "" : generator.reports().back().error);
    ASSERT_EQ(generator.reports().size(), 1u);
    const std::string again = readWholeFile(generator.reports()[0].path);
    // The sizes are compared first, for a readable message; the whole comparison uses EXPECT_TRUE
    // so binary bytes are not dumped.
    EXPECT_EQ(again.size(), built.size());
    EXPECT_TRUE(again == built) << generator.reports()[0].path;
    EXPECT_EQ(generator.reports()[0].path.rfind(fresh.path() + "data/", 0), 0u) << "written below the given directory";
}

// gtest needs identifier-like test names, so every character of the label that is not a letter or
// digit, such as a dot, becomes an underscore.
INSTANTIATE_TEST_SUITE_P(EveryFile, Regeneration, ::testing::ValuesIn(quickEntries()), [](const auto& info) {
    std::string name = AssetManifest::label(AssetManifest::entry(info.param));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

TEST_F(DataSetFixture, EveryDataDirectoryOfTheConfigurationExists)
{
    for (const char* category : {"qvn", "demo", "level", "misc", "music", "textures", "vrml"}) {
        // getPath gives the directory of the made path; the test expects that directory to exist
        // for each category.
        const std::string directory = makePath("x", "x", category).getPath().getCString();
        EXPECT_TRUE(fs::is_directory(directory)) << category << ": " << directory;
    }
}

// A write that fails part-way leaves the file that was there before, never a piece of the
// new one (the temporary file cannot be created here: a directory has its name).
TEST(AssetWriterTest, AFailedWriteKeepsTheOldFile)
{
    // All three targets start out holding "old", so anything else read back afterwards would be a
    // piece of the new write.
    TempDirectory dir;
    const std::string target = dir.file("data/misc/keep.rlc");
    const std::string picture = dir.file("data/textures/keep.jpg");
    const std::string packed = dir.file("data/demo/keep.dmo");
    for (const std::string& path : {target, picture, packed})
        writeWholeFile(path, "old");
    // Every asset goes through the engine's safe save: a step of it that fails (as on a full
    // disk or a failing one) keeps the old file and leaves nothing beside it.
    static SafeFile::Step failing;
    // Each pass injects the failure at a different step: one at the file sync, one at the rename.
    for (SafeFile::Step step : {SafeFile::Step::SyncFile, SafeFile::Step::Rename}) {
        failing = step;
        // The lambda captures nothing and reads the static `failing`; it returns EIO for the
        // chosen step and 0 for every other step.
        SafeFile::setStepHook([](SafeFile::Step s, const char*) { return s == failing ? EIO : 0; });
        DebugCapture capture;
        AssetWriter writer;
        // begin still succeeds; the injected failure only shows when the bytes are written.
        ASSERT_TRUE(writer.begin(target));
        EXPECT_FALSE(writer.writeBytes("new bytes", 9));
        // The error message must name the file that failed.
        EXPECT_NE(writer.error().find(target), std::string::npos) << writer.error();

        Image image;
        image.allocate(8, 8);
        image.fill(0xFF808080u);
        ASSERT_TRUE(writer.begin(picture));
        EXPECT_FALSE(writer.writePicture(image, 90));
        EXPECT_NE(writer.error().find(picture), std::string::npos) << writer.error();

        ASSERT_TRUE(writer.begin(packed));
        EXPECT_FALSE(writer.writePacked(image));
        EXPECT_NE(writer.error().find(packed), std::string::npos) << writer.error();
        // The hook is cleared before reading the files back, so the checks themselves run without
        // injected failures.
        SafeFile::setStepHook(nullptr);
        for (const std::string& path : {target, picture, packed})
            EXPECT_EQ(readWholeFile(path), "old") << path << " step " << int(step);
        // Each folder must hold a single entry, the old file, with no temporary file left beside
        // it.
        for (const char* folder : {"data/misc", "data/textures", "data/demo"}) {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(dir.path() + folder))
                names.push_back(e.path().filename());
            EXPECT_EQ(names.size(), 1u) << folder;
        }
    }
}

TEST(AssetWriterTest, WritesReplaceTheTargetAndLeaveNoTemporaryFile)
{
    TempDirectory dir;
    // None of these directories exist yet; begin must create them.
    const std::string target = dir.path() + "deep/new/folder/file.rlc";
    AssetWriter writer;
    ASSERT_TRUE(writer.begin(target)) << writer.error();
    ASSERT_TRUE(writer.writeBytes("ABC", 3)) << writer.error();
    // A second write replaces the whole file instead of appending: "ABC" and then "AB" leave "AB".
    ASSERT_TRUE(writer.writeBytes("AB", 2)) << writer.error();
    EXPECT_EQ(readWholeFile(target), "AB");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path() + "deep/new/folder"))
        names.push_back(e.path().filename());
    // Only the target remains, with no temporary file beside it.
    EXPECT_EQ(names, std::vector<std::string>{"file.rlc"});
}

// Writing a scene drops the program's cache of it: a cache of the older file would be read
// instead of the new one.
TEST(DataGeneratorTest, WritingASceneDropsItsStaleCache)
{
    TempDirectory fresh;
    const std::string config = readWholeFile(DATAGEN_CONFIG);
    DataGenerator::useTree(fresh.path(), config);
    // The cached forms of two scenes; only lyrictest is regenerated below.
    const std::string cache = makePath("lyrictest", "qvn", "qvn").getCString();
    const std::string other = makePath("samplecube", "qvn", "qvn").getCString();
    fs::create_directories(fs::path(cache).parent_path());
    writeWholeFile(cache, "old");
    writeWholeFile(other, "old");
    ASSERT_TRUE(fs::exists(cache));
    DataGenerator generator;
    ASSERT_TRUE(generator.run(DataGenerator::Options{fresh.path(), config, "lyrictest"}));
    EXPECT_FALSE(fs::exists(cache));
    // The existing message says it; the untouched scene's cache must survive.
    EXPECT_TRUE(fs::exists(other)) << "only the written scene's cache goes";
}
