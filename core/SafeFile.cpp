#include "core/SafeFile.h"

#include "core/Debug.h"
#include "platform/os/StopSignals.h"
#include "platform/os/Utf8Cut.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <tuple>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <set>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<SafeFile::StepHook> stepHook{nullptr};

// Making a temporary file and locking it is one move as far as the stale-file sweep of
// another save in this process is concerned.
std::mutex creationLock;

const char* const marker = ".saving-";
// Long names are cut in the temporary name so it stays within NAME_MAX.
constexpr std::size_t kKeptNameBytes = 200;
constexpr int kMaxLinkHops = 40;

// "writing failed: No space left on device": how a failed step reads in reports.
String stepFailure(const char* step, int error)
{
    return String(step) + " failed: " + std::strerror(error);
}

int runHook(SafeFile::Step step, const String& target)
{
    SafeFile::StepHook hook = stepHook.load();
    return hook ? hook(step, target.getCString()) : 0;
}

std::string temporaryPrefix(const std::string& name)
{
    // Cut between letters: a name cut inside one is no UTF-8, and a listing shows it garbled.
    return name.substr(0, platform::utf8CutBefore(name.data(), name.size(), kKeptNameBytes)) + marker;
}

std::string randomLetters()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<std::uint64_t> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t x = std::uint64_t(now.tv_nsec) ^ (std::uint64_t(now.tv_sec) << 30) ^
                      (std::uint64_t(::getpid()) << 40) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    std::string text;
    for (int i = 0; i < 6; ++i) {
        // splitmix64 step: neighbouring seeds give unrelated letters.
        x += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        text += letters[z % (sizeof(letters) - 1)];
    }
    return text;
}

// The path a save of path replaces: the destination of a symbolic link, followed link by
// link (a relative link counts from the link's own folder). A missing destination is fine.
bool followLinks(std::string& path, int& error)
{
    for (int hops = 0;; ++hops) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        if (hops == kMaxLinkHops) {
            error = ELOOP;
            return false;
        }
        char link[PATH_MAX + 1];
        ssize_t n = ::readlink(path.c_str(), link, PATH_MAX);
        if (n <= 0) {
            error = n < 0 ? errno : ENOENT;
            return false;
        }
        link[n] = 0;
        std::size_t slash = path.rfind('/');
        if (link[0] == '/' || slash == std::string::npos)
            path = link;
        else
            path = path.substr(0, slash + 1) + link;
    }
}

// Whether entry, from at on, is the "<pid>-<six letters or digits>" ending of a temporary
// file's name; its writer's process id goes to pid.
bool writerOf(const std::string& entry, std::size_t at, long* pid)
{
    long value = 0;
    std::size_t digits = 0;
    while (at < entry.size() && entry[at] >= '0' && entry[at] <= '9' && digits < 10) {
        value = value * 10 + (entry[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0 || at >= entry.size() || entry[at] != '-' || entry.size() != at + 7)
        return false;
    for (std::size_t i = at + 1; i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    if (pid)
        *pid = value;
    return true;
}

// A temporary file of any target: "<name>.saving-" and a writer's ending.
bool isAnyTemporary(const std::string& entry, long* pid)
{
    const std::size_t at = entry.rfind(marker);
    return at != std::string::npos && at > 0 && writerOf(entry, at + std::strlen(marker), pid);
}

// The folders this process has swept: the device, inode and path of each. A forked child is
// a run of its own and sweeps again.
struct SweptFolders {
    long owner = 0;
    std::set<std::tuple<dev_t, ino_t, std::string>> folders;
};
SweptFolders sweptFolders;

bool processIsGone(long pid)
{
    if (pid <= 0 || pid > long(INT_MAX))
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

SafeFile::StepHook SafeFile::setStepHook(StepHook hook)
{
    return stepHook.exchange(hook);
}

SafeFile::~SafeFile()
{
    if (file)
        discard("the save was not finished");
    release();
}

bool SafeFile::isTemporaryOf(const std::string& entry, const std::string& targetName, long* pid)
{
    const std::string prefix = temporaryPrefix(targetName);
    return entry.compare(0, prefix.size(), prefix) == 0 && writerOf(entry, prefix.size(), pid);
}

bool SafeFile::begin(const String& path)
{
    if (file)
        discard("a new save of it began");
    release();
    shownName = path;
    failure = String();
    inPlace = false;
    std::string target = path.getCString();
    int error = 0;
    if (target.empty())
        return fail("naming the file", ENOENT);
    if (!followLinks(target, error))
        return fail("following its link", error);
    const std::size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return fail("opening its folder", errno);
    return start(slash == std::string::npos ? target : target.substr(slash + 1), true);
}

bool SafeFile::beginIn(int parent, const String& entryName, const String& shown)
{
    if (file)
        discard("a new save of it began");
    release();
    shownName = shown;
    failure = String();
    inPlace = false;
    folder = ::fcntl(parent, F_DUPFD_CLOEXEC, 0);
    if (folder < 0)
        return fail("opening its folder", errno);
    return start(entryName.getCString(), false);
}

bool SafeFile::start(const std::string& entryName, bool linksFollowed)
{
    name = entryName;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return fail("naming the file", EINVAL);
    struct stat old;
    const bool exists = ::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(old.st_mode) && !linksFollowed) {
        discard("it is a symbolic link, which is not followed here");
        return false;
    }
    if (exists && S_ISDIR(old.st_mode))
        return fail("replacing it", EISDIR);
    replacing = exists;
    sweepFolderOnce();

    if (int injected = runHook(Step::Create, shownName))
        return fail("creating the temporary file", injected);
    // From the temporary file's making to its rename or removal no stop ends the process.
    platform::beginStopHold();
    holdingStops = true;
    int descriptor = -1;
    {
        std::lock_guard<std::mutex> guard(creationLock);
        const std::string prefix = temporaryPrefix(name) + std::to_string(::getpid()) + "-";
        for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
            temporary = prefix + randomLetters();
            descriptor = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (descriptor < 0 && errno != EEXIST)
                break;
        }
        if (descriptor < 0) {
            const int error = errno;
            temporary.clear();
            return fail("creating the temporary file", error);
        }
        // Held until the save ends: a live save's temporary file is never swept as stale.
        ::flock(descriptor, LOCK_EX | LOCK_NB);
    }
    if (exists && S_ISREG(old.st_mode)) {
        // The new file gets the old one's permissions (and group, where we may set it).
        if (::fchmod(descriptor, old.st_mode & 07777) != 0) {
            const int error = errno;
            ::close(descriptor);
            return fail("keeping its mode", error);
        }
        if (::fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Not a member of the file's group: the save goes on with ours.
        }
    }
    file = ::fdopen(descriptor, "wb");
    if (!file) {
        const int error = errno;
        ::close(descriptor);
        return fail("opening the temporary file", error);
    }
    return true;
}

bool SafeFile::write(const void* bytes, std::size_t count)
{
    if (!file)
        return false;
    const unsigned char* from = static_cast<const unsigned char*>(bytes);
    while (count > 0 && !writeFailure) {
        const std::size_t block = count < kWriteBlock ? count : kWriteBlock;
        if (int injected = runHook(Step::Write, shownName)) {
            writeFailure = "writing";
            writeError = injected;
            break;
        }
        errno = 0;
        if (std::fwrite(from, 1, block, file) != block) {
            writeFailure = "writing";
            writeError = errno ? errno : EIO;
            break;
        }
        from += block;
        count -= block;
    }
    return !writeFailure;
}

String SafeFile::getWriteFailure() const
{
    return writeFailure ? stepFailure(writeFailure, writeError) : String();
}

bool SafeFile::commit()
{
    if (!file)
        return false;
    if (writeFailure)
        return fail(writeFailure, writeError);
    errno = 0;
    if (std::fflush(file) != 0 || std::ferror(file))
        return fail("writing", errno ? errno : EIO);
    if (int injected = runHook(Step::SyncFile, shownName))
        return fail("syncing the file", injected);
    if (::fsync(::fileno(file)) != 0)
        return fail("syncing the file", errno);
    const char* const rename = replacing ? "renaming it over the old file" : "renaming it into place";
    if (int injected = runHook(Step::Rename, shownName))
        return fail(rename, injected);
    if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        return fail(rename, errno);
    // The new file is in place; the lock goes with the descriptor.
    inPlace = true;
    std::fclose(file);
    file = nullptr;
    temporary.clear();
    letStopsIn();
    int error = runHook(Step::SyncFolder, shownName);
    if (!error && ::fsync(folder) != 0)
        error = errno;
    release();
    if (error) {
        failure = String("syncing its folder failed: ") + std::strerror(error);
        debugLine("SafeFile::commit", String("saved [") + shownName + "] but syncing its folder failed: " +
                                          std::strerror(error) + "; a power cut may still lose it");
        return false;
    }
    return true;
}

void SafeFile::discard(const char* reason)
{
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    if (!temporary.empty() && folder >= 0)
        ::unlinkat(folder, temporary.c_str(), 0);
    temporary.clear();
    letStopsIn();
    failure = reason ? reason : "";
    debugLine("SafeFile::save",
              String("couldn't save [") + shownName + "]: " + failure + "; the file on disk is unchanged");
    release();
}

bool SafeFile::fail(const char* step, int error)
{
    discard(stepFailure(step, error).getCString());
    return false;
}

void SafeFile::letStopsIn()
{
    if (holdingStops)
        platform::endStopHold();
    holdingStops = false;
}

void SafeFile::release()
{
    if (folder >= 0)
        ::close(folder);
    folder = -1;
    writeFailure = nullptr;
    writeError = 0;
}

void SafeFile::sweepFolderOnce() const
{
    std::lock_guard<std::mutex> guard(creationLock);
    struct stat here;
    if (::fstat(folder, &here) != 0)
        return;
    // The path tells apart two folders that had the same inode one after the other.
    char path[PATH_MAX + 1] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(folder);
    const ssize_t length = ::readlink(link.c_str(), path, PATH_MAX);
    const std::string where = length > 0 ? std::string(path, std::size_t(length)) : std::string();
    const long self = ::getpid();
    if (sweptFolders.owner != self) {
        sweptFolders.owner = self;
        sweptFolders.folders.clear();
    }
    if (!sweptFolders.folders.insert(std::make_tuple(here.st_dev, here.st_ino, where)).second)
        return;

    const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (listing < 0)
        return;
    DIR* directory = ::fdopendir(listing);
    if (!directory) {
        ::close(listing);
        return;
    }
    while (dirent* entry = ::readdir(directory)) {
        long pid = 0;
        if (!isAnyTemporary(entry->d_name, &pid))
            continue;
        // Only a file whose writer is gone: its process has ended (or it is this process)
        // and nobody holds the lock a live save keeps on it.
        if (pid != self && !processIsGone(pid))
            continue;
        const int candidate = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (candidate < 0)
            continue;
        struct stat opened;
        struct stat named;
        if (::fstat(candidate, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(candidate, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            ::unlinkat(folder, entry->d_name, 0);
        ::close(candidate);
    }
    ::closedir(directory);
}

bool SafeFile::save(const String& path, const void* bytes, std::size_t count)
{
    SafeFile saving;
    if (!saving.begin(path))
        return false;
    saving.write(bytes, count);
    return saving.commit();
}
