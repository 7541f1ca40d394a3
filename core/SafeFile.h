#pragma once

#include "core/String.h"

#include <cstddef>
#include <cstdio>
#include <string>

// Saves one file so that a kill, a crash or a power cut leaves either the old file or the new
// one, whole, under the target's name. Every file the engine writes goes through here.
//
// The content goes to a temporary file made exclusively beside the target, named
// "<name>.saving-<pid>-<six letters>"; the file is flushed and synced, renamed over the
// target, and the folder is synced so the rename itself survives. The target's mode is kept.
// A target that is a symbolic link is saved through the link: the link stays and its
// destination is replaced. On any failure the temporary file goes, the old file stays, and
// one debug line names the file and the reason. Temporary files that saves which were killed
// left in a folder are removed when this process first saves into that folder; nothing else
// is deleted. Once a run: listing a folder of thousands of frames on every save would cost
// more than the save. A stop that ends the process where it is heard (platform's stop check)
// waits while a temporary file exists.
class SafeFile {
public:
    // The steps of a save, for tests that stop a save part-way or make a step fail.
    enum class Step { Create, Write, SyncFile, Rename, SyncFolder };
    // Called before each step (Write: before each block of at most kWriteBlock bytes) with the
    // target as given. A nonzero result fails the step with that errno value.
    using StepHook = int (*)(Step step, const char* target);
    static StepHook setStepHook(StepHook hook);
    static constexpr std::size_t kWriteBlock = 65536;

    SafeFile() = default;
    // A save that was begun and neither committed nor discarded is discarded.
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Starts a save of path. False (logged) when no temporary file could be made.
    bool begin(const String& path);
    // Starts a save of name inside an open folder (the descriptor stays the caller's), for
    // writers that resolved the folder themselves. A symbolic link at name is refused, never
    // followed. shown names the file in the log.
    bool beginIn(int folder, const String& name, const String& shown);

    bool isActive() const { return file != nullptr; }
    // The temporary file as a stream for writers that need one; errors on it show at commit.
    std::FILE* stream() { return file; }
    // False once any write has failed; the save then fails at commit.
    bool write(const void* bytes, std::size_t count);
    // Flushes, syncs, renames over the target and syncs the folder. False (logged, temporary
    // file removed, old file kept) on failure.
    bool commit();
    // Gives up the save: the temporary file is removed, the target stays as it was.
    void discard(const char* reason);
    // After a commit: whether the new content stands under the target's name. Only a failed
    // sync of the folder leaves it standing while commit says false.
    bool isInPlace() const { return inPlace; }
    // Why the last save failed, as its log line says ("syncing the file failed: Input/output
    // error"); empty while nothing failed.
    const String& getFailure() const { return failure; }
    // While a save is under way: the first failed write as commit would report it ("writing
    // failed: No space left on device"); empty while every write went through.
    String getWriteFailure() const;

    // begin, write and commit in one call.
    static bool save(const String& path, const void* bytes, std::size_t count);

    // Whether entry is a temporary file this routine makes for a target named name; its
    // writer's process id goes to pid.
    static bool isTemporaryOf(const std::string& entry, const std::string& name, long* pid = nullptr);

private:
    // linksFollowed: begin resolved the name, so a link found there now is replaced, not refused.
    bool start(const std::string& name, bool linksFollowed);
    bool fail(const char* step, int error);
    // The first save of this process into the folder removes what killed saves left there.
    void sweepFolderOnce() const;
    void release();
    // The save's temporary file is gone (renamed or removed): a stop may end the process again.
    void letStopsIn();

    int folder = -1;
    std::FILE* file = nullptr;
    std::string name;
    std::string temporary;
    String shownName;
    String failure;
    bool inPlace = false;
    // Whether a file stood under the name when the save began: a failed rename names it.
    bool replacing = false;
    // The first failed write: its step and errno; reported at commit.
    const char* writeFailure = nullptr;
    int writeError = 0;
    bool holdingStops = false;
};
