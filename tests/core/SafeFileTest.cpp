#include "core/SafeFile.h"
#include "core/wFile.h"

#include "platform/os/StopSignals.h"
#include "tests/core/FileLayerFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SaveInterruption.h"
#include "tests/support/StopSignalScope.h"
#include "tests/support/Utf8Letters.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <set>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using Step = SafeFile::Step;

// Noise does not pack: a packed file of it spans several write blocks.
std::string noise(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

void saveThroughFile(const std::string& path, const std::string& bytes)
{
    wFile file(path.c_str(), true);
    file.write(bytes.data(), static_cast<unsigned>(bytes.size()));
    file.close();
}

// The content as a reader sees it ("<none>" when there is no file under the name).
std::string contentOf(const std::string& path)
{
    if (::access(path.c_str(), F_OK) != 0)
        return "<none>";
    wFile file(path.c_str(), false);
    if (!file.isOpen())
        return "<unreadable>";
    std::string bytes(file.size(), '\0');
    if (!bytes.empty())
        file.read(&bytes[0], static_cast<unsigned>(bytes.size()));
    return bytes;
}

int temporariesOf(const std::string& folder, const std::string& name)
{
    int n = 0;
    for (const std::string& entry : folderEntries(folder))
        n += SafeFile::isTemporaryOf(entry, name) ? 1 : 0;
    return n;
}

unsigned modeOf(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0u;
}

// What the hook saw: each step, and the target's content at that moment.
struct Seen {
    Step step;
    std::string content;
};
std::vector<Seen> seen;
std::string watchedPath;
int watchHook(Step step, const char*)
{
    if (seen.empty() || seen.back().step != step || step != Step::Write)
        seen.push_back({step, readWholeFile(watchedPath)});
    return 0;
}

Step failingStep = Step::Create;
int failingError = 0;
int failHook(Step step, const char*)
{
    return step == failingStep ? failingError : 0;
}

const char* stepName(Step step)
{
    switch (step) {
    case Step::Create: return "create";
    case Step::Write: return "write";
    case Step::SyncFile: return "sync file";
    case Step::Rename: return "rename";
    case Step::SyncFolder: return "sync folder";
    }
    return "?";
}

// A mount namespace of this process's own: directly as root, else inside a user namespace
// where this user is root (where the system allows unprivileged ones).
bool privateMounts()
{
    if (::unshare(CLONE_NEWNS) == 0)
        return true;
    const std::string uid = std::to_string(::getuid());
    const std::string gid = std::to_string(::getgid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    writeWholeFile("/proc/self/setgroups", "deny");
    writeWholeFile("/proc/self/uid_map", uid + " " + uid + " 1\n");
    writeWholeFile("/proc/self/gid_map", gid + " " + gid + " 1\n");
    return true;
}

pid_t deadProcess()
{
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

class SafeFileTest : public FileLayerFixture {
protected:
    // The routine's own lines (reading files back logs lines of the file layer).
    std::vector<std::string> saveLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : capture.lines()) {
            if (line.compare(0, 8, "SafeFile") == 0)
                lines.push_back(line);
        }
        return lines;
    }

    void TearDown() override
    {
        SafeFile::setStepHook(nullptr);
        FileLayerFixture::TearDown();
    }
};

TEST_F(SafeFileTest, AKilledSaveLeavesTheOldOrTheNewFileWhole)
{
    const std::string oldContent = noise(150000, 1);
    const std::string newContent = noise(300000, 2);
    struct Case {
        Step step;
        int nth;
        bool renamed;
    } cases[] = {
        {Step::Create, 1, false},  {Step::Write, 1, false},  {Step::Write, 3, false}, // part of the content out
        {Step::SyncFile, 1, false}, {Step::Rename, 1, false}, {Step::SyncFolder, 1, true},
    };
    // A packed file is saved whole at close, a plain one streams while it is written.
    for (const char* name : {"take.dmo", "notes.txt"}) {
        for (bool hadOld : {true, false}) {
            for (const Case& c : cases) {
                const std::string what = std::string(name) + " at " + stepName(c.step) + " " + std::to_string(c.nth) +
                                         (hadOld ? " over an old file" : " as a first save");
                const std::string path = dir.path() + name;
                std::remove(path.c_str());
                if (hadOld)
                    saveThroughFile(path, oldContent);
                ASSERT_TRUE(killSaveAt(c.step, c.nth, [&] { saveThroughFile(path, newContent); })) << what;
                // Nothing in between ever shows under the name: no short, empty or mixed file.
                EXPECT_EQ(contentOf(path), c.renamed ? newContent : hadOld ? oldContent : "<none>") << what;
                // Before Create no temporary exists yet; after the rename it has become the file.
                const bool leftOne = c.step != Step::Create && !c.renamed;
                EXPECT_EQ(temporariesOf(dir.path(), name), leftOne ? 1 : 0) << what;
                // The next run's first save into the folder sweeps what the killed one left.
                EXPECT_EQ(runInChild([&] {
                              saveThroughFile(path, oldContent);
                              return 0;
                          }),
                          0)
                    << what;
                EXPECT_EQ(contentOf(path), oldContent) << what;
                EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{name}) << what;
                std::remove(path.c_str());
            }
        }
    }
}

TEST_F(SafeFileTest, TheFileIsSyncedBeforeTheRenameAndTheFolderAfter)
{
    watchedPath = dir.path() + "notes.txt";
    saveThroughFile(watchedPath, "old");
    seen.clear();
    SafeFile::setStepHook(watchHook);
    saveThroughFile(watchedPath, "new");
    SafeFile::setStepHook(nullptr);
    ASSERT_EQ(seen.size(), 5u);
    const Step order[] = {Step::Create, Step::Write, Step::SyncFile, Step::Rename, Step::SyncFolder};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(seen[i].step, order[i]) << i;
    EXPECT_EQ(seen[3].content, "old") << "synced while the old file still stands";
    EXPECT_EQ(seen[4].content, "new") << "the folder is synced after the rename";
}

TEST_F(SafeFileTest, AFailedStepKeepsTheOldFileRemovesTheTemporaryAndLogsOneLine)
{
    const std::string path = dir.path() + "take.dmo";
    struct Case {
        Step step;
        const char* what;
    } cases[] = {
        {Step::Create, "creating the temporary file failed: No space left on device"},
        {Step::Write, "writing failed: No space left on device"},
        {Step::SyncFile, "syncing the file failed: No space left on device"},
        {Step::Rename, "renaming it over the old file failed: No space left on device"},
    };
    for (const Case& c : cases) {
        saveThroughFile(path, "old");
        capture.clear();
        failingStep = c.step;
        failingError = ENOSPC;
        SafeFile::setStepHook(failHook);
        saveThroughFile(path, noise(100000, 3));
        SafeFile::setStepHook(nullptr);
        EXPECT_EQ(contentOf(path), "old") << stepName(c.step);
        EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"take.dmo"}) << stepName(c.step);
        // One line names the file and the reason.
        EXPECT_EQ(saveLines(), std::vector<std::string>{"SafeFile::save - couldn't save [" + path + "]: " + c.what +
                                                        "; the file on disk is unchanged"})
            << stepName(c.step);
        EXPECT_TRUE(capture.boxes().empty()) << stepName(c.step);
    }
    // Past the rename the new file stands; a folder that cannot be synced is still reported.
    capture.clear();
    failingStep = Step::SyncFolder;
    failingError = EIO;
    SafeFile::setStepHook(failHook);
    EXPECT_FALSE(SafeFile::save(path.c_str(), "new", 3));
    SafeFile::setStepHook(nullptr);
    EXPECT_EQ(dir.read("take.dmo"), "new");
    EXPECT_EQ(saveLines(), std::vector<std::string>{"SafeFile::commit - saved [" + path +
                                                        "] but syncing its folder failed: Input/output error; a power "
                                                        "cut may still lose it"});
}

TEST_F(SafeFileTest, AFullFileSystemKeepsTheOldFile)
{
    // Two real ways to run out of room: a file-size limit (any user), and a small tmpfs in a
    // mount namespace of the child's own (where the system allows one).
    enum Outcome { Kept = 10, Changed, TemporaryLeft, NotLogged, NoRoom = 77 };
    struct Case {
        const char* what;
        bool (*fill)(const std::string& folder);
        const char* reason;
    } cases[] = {
        {"file size limit",
         [](const std::string&) {
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{64 * 1024, 64 * 1024};
             return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
         },
         "File too large"},
        {"small tmpfs",
         [](const std::string& folder) {
             return privateMounts() && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=128k") == 0;
         },
         "No space left on device"},
    };
    for (const Case& c : cases) {
        TempDirectory folder;
        const std::string path = folder.path() + "take.dmo";
        const std::string expectedLine = "SafeFile::save - couldn't save [" + path + "]: writing failed: " + c.reason +
                                         "; the file on disk is unchanged";
        int result = runInChild([&] {
            if (!c.fill(folder.path()))
                return int(NoRoom);
            saveThroughFile(path, "old");
            capture.clear();
            saveThroughFile(path, noise(400000, 4));
            if (contentOf(path) != "old")
                return int(Changed);
            if (folderEntries(folder.path()) != std::set<std::string>{"take.dmo"})
                return int(TemporaryLeft);
            if (!capture.contains(expectedLine))
                return int(NotLogged);
            return int(Kept);
        });
        if (result == NoRoom) {
            std::printf("%s: not available here\n", c.what);
            continue;
        }
        EXPECT_EQ(result, Kept) << c.what;
    }
}

TEST_F(SafeFileTest, TwoConcurrentWritersLeaveOneCompleteFile)
{
    const std::string path = dir.path() + "take.dmo";
    const std::string first = noise(200000, 5);
    const std::string second = noise(260000, 6);
    saveThroughFile(path, first);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        if (writers[w] == 0) {
            capture.clear();
            for (int i = 0; i < 15; ++i)
                saveThroughFile(path, w == 0 ? first : second);
            // Neither writer's saves may fail for the other's sake.
            ::_exit(capture.lines().empty() ? 0 : 1); // nothing is read here
        }
    }
    // Whatever moment a reader comes, it finds one of the two, whole.
    int status[2] = {-1, -1};
    for (int reads = 0; status[0] == -1 || status[1] == -1; ++reads) {
        const std::string now = contentOf(path);
        ASSERT_TRUE(now == first || now == second) << "read " << reads << " found " << now.size() << " bytes";
        for (int w = 0; w < 2; ++w) {
            int s = 0;
            if (status[w] == -1 && ::waitpid(writers[w], &s, WNOHANG) == writers[w])
                status[w] = WIFEXITED(s) ? WEXITSTATUS(s) : 100;
        }
    }
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], 0);
    const std::string last = contentOf(path);
    EXPECT_TRUE(last == first || last == second);
    EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{"take.dmo"});
}

TEST_F(SafeFileTest, LinksStayLinksAndModesStay)
{
    TempDirectory takes;
    struct Case {
        const char* what;
        std::string saved;       // the path the engine saves to
        std::string destination; // the file that must receive the content
        std::vector<std::string> links;
        unsigned mode;
    };
    takes.write("real.dmo", "");
    takes.write("chained.dmo", "");
    const std::string umasked = [] {
        mode_t mask = ::umask(022);
        ::umask(mask);
        return std::to_string(0666 & ~mask);
    }();
    std::vector<Case> cases = {
        {"plain 0640", dir.path() + "plain.dmo", dir.path() + "plain.dmo", {}, 0640},
        {"plain 0600 text", dir.path() + "notes.txt", dir.path() + "notes.txt", {}, 0600},
        {"relative link", dir.path() + "take.dmo", takes.path() + "real.dmo", {dir.path() + "take.dmo"}, 0640},
        {"chain of links", dir.path() + "a.dmo", takes.path() + "chained.dmo",
         {dir.path() + "a.dmo", dir.path() + "b.dmo"}, 0604},
        {"dangling link", dir.path() + "new.dmo", takes.path() + "fresh.dmo", {dir.path() + "new.dmo"}, 0},
    };
    ASSERT_EQ(::symlink((std::string("../") + takes.path().substr(5) + "real.dmo").c_str(), (dir.path() + "take.dmo").c_str()),
              0);
    ASSERT_EQ(::symlink("b.dmo", (dir.path() + "a.dmo").c_str()), 0);
    ASSERT_EQ(::symlink((takes.path() + "chained.dmo").c_str(), (dir.path() + "b.dmo").c_str()), 0);
    ASSERT_EQ(::symlink((takes.path() + "fresh.dmo").c_str(), (dir.path() + "new.dmo").c_str()), 0);
    for (const Case& c : cases) {
        if (c.mode) {
            if (c.links.empty())
                writeWholeFile(c.destination, "old");
            ASSERT_EQ(::chmod(c.destination.c_str(), c.mode), 0) << c.what;
        }
        saveThroughFile(c.saved, "new content");
        EXPECT_EQ(contentOf(c.saved), "new content") << c.what;
        EXPECT_EQ(contentOf(c.destination), "new content") << c.what;
        for (const std::string& link : c.links)
            EXPECT_TRUE(isSymbolicLink(link)) << c.what << ": " << link;
        // A new file gets what creating a file gives; an old one keeps its mode.
        EXPECT_EQ(std::to_string(modeOf(c.destination)), c.mode ? std::to_string(c.mode) : umasked) << c.what;
    }
    EXPECT_EQ(folderEntries(takes.path()), (std::set<std::string>{"real.dmo", "chained.dmo", "fresh.dmo"}));
    EXPECT_TRUE(saveLines().empty()) << saveLines().front();
}

TEST_F(SafeFileTest, OnlyTemporariesOfDeadSavesAreRemoved)
{
    const std::string dead = std::to_string(deadProcess());
    const std::string self = std::to_string(::getpid());
    const std::string alive = std::to_string(::getppid());
    const std::set<std::string> stale = {
        "take.dmo.saving-" + dead + "-a1B2c3",
        "take.dmo.saving-" + self + "-zzzzzz", // this process's, unlocked: its save is over
        "other.dmo.saving-" + dead + "-a1B2c3", // another target's
        "frame.saving-2.saving-" + dead + "-Q1w2E3",
    };
    const std::string ownLocked = "take.dmo.saving-" + self + "-LOCKED";
    const std::set<std::string> kept = {
        "take.dmo",
        "take.dmo.tmp",                                   // someone else's, or an older engine's
        "take.dmo.saving-" + alive + "-x9y8z7",           // its writer still runs
        ownLocked,                                        // a save of this process is on it
        "take.dmo.saving-" + dead + "-short",             // not a name the routine makes
        "take.dmo.saving-" + dead + "-a1B2c3.bak",
        ".saving-" + dead + "-a1B2c3",                    // no target's name
        "take.dmo.saving-x" + dead + "-a1B2c3",
    };
    for (const std::string& name : kept)
        dir.write(name, "keep me");
    for (const std::string& name : stale)
        dir.write(name, "half");
    const int lock = ::open((dir.path() + ownLocked).c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    saveThroughFile(dir.path() + "take.dmo", "new");
    EXPECT_EQ(folderEntries(dir.path()), kept);
    for (const std::string& name : kept)
        EXPECT_EQ(dir.read(name), name == "take.dmo" ? dir.read("take.dmo") : "keep me") << name;
    ::close(lock);
}

// A long name is cut in its temporary file's name (which must stay within NAME_MAX) between
// UTF-8 letters: its first 200 bytes, less a letter the cut would split.
TEST_F(SafeFileTest, ALongNameIsCutBetweenLettersInItsTemporaryName)
{
    for (const LetterAcrossCut& row : kLettersAcrossACut) {
        SCOPED_TRACE(describe(row));
        const std::string name = textWithLetterAt(std::size_t(200 + row.from), row.letter, 240);
        SafeFile save;
        ASSERT_TRUE(save.begin(String((dir.path() + name).c_str())));
        std::string temporary;
        for (const std::string& entry : folderEntries(dir.path()))
            if (entry.find(".saving-") != std::string::npos)
                temporary = entry;
        const std::string kept = name.substr(0, std::size_t(200 + row.cut)) + ".saving-";
        EXPECT_EQ(temporary.compare(0, kept.size(), kept), 0) << temporary;
        EXPECT_TRUE(isWholeUtf8(temporary)) << temporary;
        EXPECT_TRUE(SafeFile::isTemporaryOf(temporary, name));
        ASSERT_TRUE(save.write("new", 3));
        ASSERT_TRUE(save.commit());
        EXPECT_EQ(dir.read(name), "new");
    }
}

// Render-out saves thousands of frames into one folder: the folder is listed for stale
// temporary files at the run's first save into it, not at every save.
TEST_F(SafeFileTest, AFolderIsSweptOnceARun)
{
    const std::string dead = std::to_string(deadProcess());
    const std::string leftover = "frame00002.jpg.saving-" + dead + "-a1B2c3";
    TempDirectory other;
    other.write(leftover, "half");
    saveThroughFile(dir.path() + "frame00001.jpg", "one");
    // Left by a run killed after this one's first save here.
    dir.write(leftover, "half");
    saveThroughFile(dir.path() + "frame00002.jpg", "two");
    EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"frame00001.jpg", "frame00002.jpg", leftover}));
    // Another folder is swept at this run's first save there.
    saveThroughFile(other.path() + "frame00001.jpg", "one");
    EXPECT_EQ(folderEntries(other.path()), std::set<std::string>{"frame00001.jpg"});
    // The next run (a process of its own) sweeps at its first save, whatever file it saves.
    EXPECT_EQ(runInChild([&] {
                  saveThroughFile(dir.path() + "frame00003.jpg", "three");
                  return 0;
              }),
              0);
    EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"frame00001.jpg", "frame00002.jpg", "frame00003.jpg"}));
}

TEST_F(SafeFileTest, SavesThatCannotStartSayWhy)
{
    dir.write("folder/inside.txt", "x");
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir.path() + "missing/take.dmo", "opening its folder failed: No such file or directory"},
        {dir.path() + "folder", "replacing it failed: Is a directory"},
        {dir.path() + "folder/", "naming the file failed: Invalid argument"},
    };
    for (const Case& c : cases) {
        capture.clear();
        wFile file(c.path.c_str(), true);
        EXPECT_FALSE(file.isOpen()) << c.path;
        EXPECT_EQ(saveLines(), std::vector<std::string>{"SafeFile::save - couldn't save [" + c.path + "]: " + c.reason +
                                                            "; the file on disk is unchanged"});
    }
    ASSERT_EQ(::symlink("loop", (dir.path() + "loop").c_str()), 0);
    capture.clear();
    EXPECT_FALSE(SafeFile::save((dir.path() + "loop").c_str(), "x", 1));
    EXPECT_TRUE(capture.contains("SafeFile::save - couldn't save [" + dir.path() +
                                 "loop]: following its link failed: Too many levels of symbolic links; the file on disk "
                                 "is unchanged"));
    EXPECT_TRUE(isSymbolicLink(dir.path() + "loop"));
    EXPECT_EQ(readWholeFile(dir.path() + "folder/inside.txt"), "x");
}

namespace {

// What the stop check saw of the folder of a save when it ran.
std::string stopFolder;
std::atomic<int> stopChecksSeen{0};
std::atomic<bool> stopSawTheSaveWhole{false};

void checkTheSaveAtTheStop()
{
    const std::set<std::string> entries = folderEntries(stopFolder);
    stopSawTheSaveWhole.store(entries == std::set<std::string>{"kept.txt"} &&
                              readWholeFile(stopFolder + "kept.txt") == "whole");
    ++stopChecksSeen;
}

// The threads of this process.
std::set<pid_t> threadsOfThisProcess()
{
    std::set<pid_t> threads;
    for (const std::string& entry : folderEntries("/proc/self/task"))
        threads.insert(pid_t(std::stol(entry)));
    return threads;
}

} // namespace

// A stop that ends the process where it is heard never cuts a save: while the temporary file
// is there, the stop watch waits; once it is renamed into place, the stop is taken.
TEST_F(SafeFileTest, AStopWaitsForTheSaveUnderWay)
{
    StopSignalScope scope;
    stopFolder = dir.path();
    stopChecksSeen = 0;
    const std::set<pid_t> before = threadsOfThisProcess();
    // No grace: the watch takes the stop the moment it comes, unless a save holds it.
    platform::setStopCheck(&checkTheSaveAtTheStop, 0.0);
    std::set<pid_t> added;
    for (pid_t thread : threadsOfThisProcess())
        if (!before.count(thread))
            added.insert(thread);
    ASSERT_EQ(added.size(), 1u) << "the watch thread";
    const pid_t watch = *added.begin();
    // The watch waits for a stop: asleep.
    ASSERT_TRUE(untilOrAMinute([&] { return voluntarySleeps(watch) >= 1; }));

    SafeFile save;
    ASSERT_TRUE(save.begin(String((stopFolder + "kept.txt").c_str())));
    ASSERT_TRUE(save.write("whole", 5));
    const long asleep = voluntarySleeps(watch);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    // The watch woke for the stop and went to sleep again: on the save under way.
    ASSERT_TRUE(untilOrAMinute([&] { return voluntarySleeps(watch) > asleep; }));
    EXPECT_EQ(stopChecksSeen, 0) << "the stop was taken with the save's temporary file there";
    ASSERT_TRUE(save.commit());
    ASSERT_TRUE(untilOrAMinute([] { return stopChecksSeen > 0; }));
    EXPECT_TRUE(stopSawTheSaveWhole) << "the stop came before the save was in place";
}
