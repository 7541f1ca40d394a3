/*
 * Tests the container layer end to end: recording every file opened through wFile and saving the
 * result as a .pkd, loading a .pkd back to serve files that are missing from disk, and extracting
 * its entries into the working directory. The tests build raw .pkd bytes by hand as a count
 * followed by records, then check what wFile reads, what the container holds and what the log
 * captures. The flags demoContainer, generateContainer, useContainer and baseDirectory are shared
 * globals, so each test sets or clears whatever it relies on. Damaged files, duplicate names,
 * names that climb out of the target, planted links and killed writes are each checked.
 */
#include "core/wContainer.h"
#include "core/wFile.h"

#include "tests/core/FileLayerFixture.h"
#include "tests/support/SaveInterruption.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads through wFile, so the container is consulted and recording applies. A failed open returns
// "<closed>", which keeps a missing file distinct from an empty one.
std::string readThroughFile(const String& path)
{
    wFile file(path, false);
    if (!file.isOpen())
        return "<closed>";
    std::string bytes(file.size(), '\0');
    file.read(&bytes[0], static_cast<unsigned>(bytes.size()));
    return bytes;
}

// Builds one entry as a 32-bit name length, the name, a NUL byte not counted in that length, a
// 32-bit data length and the data. For example, record("a", "b") is u32(1) + "a" + "\0" + u32(1) +
// "b".
std::string record(const std::string& name, const std::string& data)
{
    return u32(static_cast<std::int32_t>(name.size())) + name + std::string(1, '\0') +
           u32(static_cast<std::int32_t>(data.size())) + data;
}

} // namespace

class ContainerTest : public FileLayerFixture {
protected:
    // Writes a container file with these entries (packed, as the engine does).
    void writeContainer(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        // The file starts with the entry count, and the records follow in the order given.
        std::string content = u32(static_cast<std::int32_t>(entries.size()));
        for (const auto& entry : entries)
            content += record(entry.first, entry.second);
        wFile file((dir.path() + name + ".pkd").c_str(), true);
        file.write(content.data(), static_cast<unsigned>(content.size()));
    }

    void useContainerNamed(const std::string& name, bool extract = false)
    {
        // The container is initialised in load mode (false), which is the counterpart of the
        // generate mode that init(..., true) selects.
        config(std::string("useContainer true extractContainer ") + (extract ? "true" : "false"));
        demoContainer.init(name.c_str(), false);
    }
};

TEST_F(ContainerTest, GeneratedContainerLoadsWithTheSameNamesSizesBytesAndOrder)
{
    TempDirectory elsewhere;
    dir.write("textures/wall.jpg", std::string("\xFF\xD8 wall \0 bytes", 15));
    dir.write("music/song.ogg", std::string(5000, 'm'));
    dir.write("empty.txt", "");
    elsewhere.write("outside.txt", "far away");
    {
        wFile scene((dir.path() + "objects/scene.qvn").c_str(), true);
        scene.write("scene", 5);
    }
    const std::string outside = elsewhere.path() + "outside.txt";

    demoContainer.init("bundle", true);
    EXPECT_TRUE(generateContainer);
    EXPECT_FALSE(useContainer);
    // The same file is opened five times, here with a backslash separator. The container records
    // all five opens, but the saved file keeps one entry.
    for (int i = 0; i < 5; ++i)
        readThroughFile((dir.path() + "textures\\wall.jpg").c_str());
    readThroughFile((dir.path() + "music/song.ogg").c_str());
    readThroughFile((dir.path() + "objects/scene.qvn").c_str());
    readThroughFile((dir.path() + "empty.txt").c_str());
    readThroughFile(outside.c_str());
    // A file that does not exist is still recorded, and it is saved with empty data.
    readThroughFile((dir.path() + "never/there.txt").c_str());
    // Ten recorded opens: five of the wall plus song, scene, empty, outside and never. Saving
    // collapses these to six.
    EXPECT_EQ(demoContainer.getEntryCount(), 10);
    // Recorded names are resolved against the base directory, not the working directory.
    demoContainer.save();
    ASSERT_TRUE(dir.exists("bundle.pkd"));

    // Five opens of one file store it once; names below the base directory are relative.
    std::map<std::string, std::string> expected = {{"textures/wall.jpg", dir.read("textures/wall.jpg")},
                                                   {"music/song.ogg", dir.read("music/song.ogg")},
                                                   {"objects/scene.qvn", dir.read("objects/scene.qvn")},
                                                   {"empty.txt", ""},
                                                   {outside, "far away"},
                                                   {"never/there.txt", ""}};
    std::vector<std::pair<std::string, std::string>> written;
    for (int i = 0; i < demoContainer.getEntryCount(); ++i) {
        const wContainerFileEntry& entry = demoContainer.getEntry(i);
        written.emplace_back(entry.getName().getCString(),
                             std::string(reinterpret_cast<const char*>(entry.getData()), entry.getSize()));
    }
    // The map comparison checks the contents regardless of order. Because a map would hide
    // duplicate names, the size check on the next line ensures nothing was stored twice.
    EXPECT_TRUE((std::map<std::string, std::string>(written.begin(), written.end()) == expected));
    ASSERT_EQ(written.size(), expected.size());
    // Each later duplicate of the wall is overwritten by the last entry, so the tail moves forward
    // in reverse: wall, never, outside, empty, scene, song.
    const std::vector<std::string> order = {"textures/wall.jpg", "never/there.txt", outside,
                                            "empty.txt",         "objects/scene.qvn", "music/song.ogg"};
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(written[i].first, order[i]) << i;

    // Clearing and turning generation off makes the next init read the saved bundle.pkd, whose
    // entries must come back in the saved order.
    demoContainer.clear();
    generateContainer = false;
    useContainerNamed("bundle");
    ASSERT_EQ(demoContainer.getEntryCount(), static_cast<int>(written.size()));
    for (int i = 0; i < demoContainer.getEntryCount(); ++i) {
        const wContainerFileEntry& entry = demoContainer.getEntry(i);
        EXPECT_EQ(std::string(entry.getName().getCString()), written[i].first) << i;
        EXPECT_EQ(entry.getSize(), written[i].second.size()) << i;
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(entry.getData()), entry.getSize()) == written[i].second)
            << i;
    }
    EXPECT_TRUE(capture.contains("Name:[textures/wall.jpg] fileSize:15"));
}

TEST_F(ContainerTest, DiskWinsAndTheContainerServesWhatIsMissing)
{
    // The scene is written through wFile, and its raw disk bytes go into the container. Reading
    // objects/s.qvn back through wFile must therefore give the plain text.
    std::string packedContent = "packed scene";
    std::string stream;
    {
        wFile file((dir.path() + "tmp.qvn").c_str(), true);
        file.write(packedContent.data(), static_cast<unsigned>(packedContent.size()));
    }
    stream = dir.read("tmp.qvn");
    // Stored as made on Windows: backslash separators.
    writeContainer("data", {{"textures\\a.txt", "from container"}, {"objects\\s.qvn", stream}});
    dir.write("textures/a.txt", "from disk");
    useContainerNamed("data");
    ASSERT_TRUE(useContainer);

    EXPECT_EQ(readThroughFile((dir.path() + "textures/a.txt").c_str()), "from disk");
    // The disk copy is emptied and then removed, so the next read can only be served from the
    // container.
    dir.write("textures/a.txt", "");
    std::remove((dir.path() + "textures/a.txt").c_str());
    capture.clear();
    // The request uses a backslash, and the stored name also uses one.
    EXPECT_EQ(readThroughFile((dir.path() + "textures\\a.txt").c_str()), "from container");
    EXPECT_TRUE(capture.contains("wFile::open - loaded file from container:[" + dir.path() + "textures\\a.txt]"));
    EXPECT_EQ(readThroughFile((dir.path() + "objects/s.qvn").c_str()), packedContent);
    // The fileExists assertion shows it reports a file that exists only in the container.
    EXPECT_TRUE(fileExists((dir.path() + "objects/s.qvn").c_str()));

    // Without the container flag nothing is served from it.
    useContainer = false;
    EXPECT_EQ(readThroughFile((dir.path() + "objects/s.qvn").c_str()), "<closed>");
}

TEST_F(ContainerTest, AMissingContainerOnlyLogs)
{
    useContainerNamed("absent");
    // A missing container is only logged: no message box appears and no entries are loaded.
    EXPECT_TRUE(capture.contains("wContainer::load - file not found:" + dir.path() + "absent.pkd"));
    EXPECT_TRUE(capture.boxes().empty());
    EXPECT_EQ(demoContainer.getEntryCount(), 0);
}

TEST_F(ContainerTest, ExtractionWritesTreesAndRefusesNamesThatEscape)
{
    TempDirectory target;
    const std::string absolute = target.path() + "abs/x";
    // Of these names, only the backslash tree and ok.txt may be written. The two parent-directory
    // names climb out of the target, and the absolute name points outside it.
    writeContainer("data", {{"a\\b\\c.txt", "abc"}, {"..\\x", "climb"}, {"a/../../y", "climb"}, {absolute, "abs"},
                            {"ok.txt", "ok"}});
    {
        WorkingDirectory cwd(target.path() + "");
        std::string inner = target.file("work/.keep");
        // This guard is the innermost, so extraction writes relative to target/work while it is
        // current.
        WorkingDirectory work(target.path() + "work");
        useContainerNamed("data", true);
    }
    EXPECT_EQ(target.read("work/a/b/c.txt"), "abc");
    EXPECT_EQ(target.read("work/ok.txt"), "ok");
    EXPECT_FALSE(target.exists("x"));
    EXPECT_FALSE(target.exists("y"));
    EXPECT_FALSE(target.exists("abs/x"));
    EXPECT_TRUE(capture.contains("wContainer::extractContainer - skipped unsafe name:../x"));
    EXPECT_TRUE(capture.contains("wContainer::extractContainer - skipped unsafe name:" + absolute));
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(ContainerTest, DamagedContainersLeaveNoEntries)
{
    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"negative count", u32(-1)},
        {"count beyond the bytes", u32(1000) + record("a", "b")},
        {"size beyond the bytes", u32(1) + u32(1) + std::string("a\0", 2) + u32(500) + "short"},
        {"name beyond the bytes", u32(1) + u32(400) + "abc"},
        {"second entry cut", u32(2) + record("a", "1") + u32(1)},
    };
    for (const Case& c : cases) {
        {
            wFile file((dir.path() + "bad.pkd").c_str(), true);
            file.write(c.content.data(), static_cast<unsigned>(c.content.size()));
        }
        // The container is cleared so the count reflects only this case's load.
        demoContainer.clear();
        capture.clear();
        useContainerNamed("bad");
        EXPECT_EQ(demoContainer.getEntryCount(), 0) << c.what;
        EXPECT_EQ(demoContainer.findEntry((dir.path() + "a").c_str()), nullptr) << c.what;
        EXPECT_TRUE(capture.boxes().empty()) << c.what;
    }
}

TEST_F(ContainerTest, RemoveDuplicatesKeepsTheFirstOfEachName)
{
    wContainer container;
    for (const char* name : {"a", "b", "a", "c", "b", "a"})
        container.addFile((dir.path() + name).c_str());
    // The expected result follows from overwriting each duplicate with the last entry and checking
    // that slot again: a, b, a, c, b, a gives a, b, a, c, b, then a, b, b, c, then a, b, c.
    container.removeDuplicates();
    // The later duplicates are overwritten by the last entry: a, b, c survive in this order.
    ASSERT_EQ(container.getEntryCount(), 3);
    EXPECT_EQ(container.getEntry(0).getName(), "a");
    EXPECT_EQ(container.getEntry(1).getName(), "b");
    EXPECT_EQ(container.getEntry(2).getName(), "c");

    // Where the order does change: a, x, a, y, z becomes a, x, z, y (z moved into the duplicate's place).
    wContainer moved;
    for (const char* name : {"a", "x", "a", "y", "z"})
        moved.addFile((dir.path() + name).c_str());
    moved.removeDuplicates();
    ASSERT_EQ(moved.getEntryCount(), 4);
    const char* const expected[] = {"a", "x", "z", "y"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(moved.getEntry(i).getName(), expected[i]) << i;
}

TEST_F(ContainerTest, OnlyALeadingBaseDirectoryIsCutFromNames)
{
    // The base directory's text also occurs inside the path of a file that lies elsewhere.
    const std::string base = dir.path() + "in/";
    // The base directory text appears inside this path but not at its start, so the recorded name
    // must keep the full path.
    const std::string nested = dir.path() + "out" + base + "f.txt";
    dir.write("in/textures/wall.jpg", "wall");
    dir.write("out" + base + "f.txt", "nested");
    // If the base directory were cut from the middle of the nested path, the name would become
    // f.txt. That name would resolve to this file, and the bytes check would catch it.
    dir.write("in/f.txt", "wrong file");
    baseDirectory = base.c_str();

    struct Case {
        std::string path;
        std::string name;
        std::string bytes;
    } cases[] = {
        {base + "textures/wall.jpg", "textures/wall.jpg", "wall"},
        {nested, nested, "nested"},
    };
    demoContainer.init("bundle", true);
    for (const Case& c : cases) {
        wFile file(c.path.c_str(), false);
        EXPECT_TRUE(file.isOpen()) << c.path;
    }
    demoContainer.save();
    ASSERT_EQ(demoContainer.getEntryCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const wContainerFileEntry& entry = demoContainer.getEntry(i);
        EXPECT_EQ(std::string(entry.getName().getCString()), cases[i].name);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.getData()), entry.getSize()), cases[i].bytes)
            << cases[i].name;
        // Looking up the full path must return the very entry that was stored under the shortened
        // or unchanged name.
        EXPECT_EQ(demoContainer.findEntry(cases[i].path.c_str()), &entry) << cases[i].path;
    }
}

TEST_F(ContainerTest, ExtractionThroughPlantedLinksWritesNothingOutside)
{
    TempDirectory outside;
    TempDirectory target;
    outside.write("victim.txt", "precious");
    target.write("work/deep/.keep", "");
    const std::string work = target.path() + "work/";
    // Links planted in the folder before the extraction: to a folder outside, deeper down,
    // and to a file outside.
    ASSERT_EQ(::symlink(outside.path().c_str(), (work + "linked").c_str()), 0);
    ASSERT_EQ(::symlink(outside.path().c_str(), (work + "deep/inner").c_str()), 0);
    ASSERT_EQ(::symlink((outside.path() + "victim.txt").c_str(), (work + "file.txt").c_str()), 0);
    writeContainer("data", {{"linked/victim.txt", "overwritten"},
                            {"linked/new.txt", "new"},
                            {"deep\\inner\\x\\y.txt", "y"},
                            {"file.txt", "overwritten"},
                            {"deep/ok/z.txt", "z"}});
    {
        WorkingDirectory cwd(work);
        useContainerNamed("data", true);
    }
    // The outside folder still holds only the victim, unchanged, and every planted link is still a
    // link. A name whose path crosses no link, deep/ok/z.txt, is still extracted.
    EXPECT_EQ(folderEntries(outside.path()), std::set<std::string>{"victim.txt"});
    EXPECT_EQ(outside.read("victim.txt"), "precious");
    for (const char* link : {"linked", "deep/inner", "file.txt"})
        EXPECT_TRUE(isSymbolicLink(work + link)) << link;
    EXPECT_EQ(target.read("work/deep/ok/z.txt"), "z");
    for (const char* name : {"linked/victim.txt", "linked/new.txt", "deep/inner/x/y.txt", "file.txt"})
        EXPECT_TRUE(capture.contains(std::string("wContainer::extractContainer - skipped name through a link:") + name))
            << name;
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(ContainerTest, AKilledExtractionLeavesNoShortFile)
{
    const std::string song(300000, 's');
    // The song is 300,000 bytes, enough to span several write blocks (five, per the count below),
    // so a kill can land partway through it.
    writeContainer("data", {{"first.txt", "one"}, {"music/song.ogg", song}});
    useContainerNamed("data");
    ASSERT_EQ(demoContainer.getEntryCount(), 2);
    // Write 1 is the first file's only block; the song's blocks are writes 2 to 6.
    struct Case {
        SafeFile::Step step;
        int nth;
    } cases[] = {{SafeFile::Step::Write, 2}, {SafeFile::Step::Write, 4}, {SafeFile::Step::SyncFile, 2},
                 {SafeFile::Step::Rename, 2}};
    for (const bool hadOld : {false, true}) {
        for (const Case& c : cases) {
            const std::string what = std::to_string(int(c.step)) + "/" + std::to_string(c.nth) + (hadOld ? " over an old copy" : "");
            TempDirectory target;
            if (hadOld)
                target.write("music/song.ogg", "old song");
            // Extraction writes relative to the working directory, so the lambda moves into the
            // target first.
            ASSERT_TRUE(killSaveAt(c.step, c.nth, [&] {
                if (::chdir(target.path().c_str()) == 0)
                    demoContainer.extractContainer();
            })) << what;
            // The first file's save completed before the kill, so it must be present and whole.
            EXPECT_EQ(target.read("first.txt"), "one") << what;
            // Never a short or empty song under its name, which would win over the container's.
            if (hadOld)
                EXPECT_EQ(target.read("music/song.ogg"), "old song") << what;
            else
                EXPECT_FALSE(target.exists("music/song.ogg")) << what;
            {
                WorkingDirectory cwd(target.path());
                // Running the extraction again without a kill must complete the song.
                demoContainer.extractContainer();
            }
            EXPECT_TRUE(target.read("music/song.ogg") == song) << what;
            // Only song.ogg may remain in the music folder, with no leftover files from the killed
            // save.
            EXPECT_EQ(folderEntries(target.path() + "music"), std::set<std::string>{"song.ogg"}) << what;
        }
    }
    EXPECT_TRUE(capture.boxes().empty());
}
