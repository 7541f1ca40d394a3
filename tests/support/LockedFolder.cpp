/*
 * Locks a folder for one scope by setting the file system's immutable flag or, failing that,
 * setting its mode to 0555. It then probes with a throwaway file to see whether writing is
 * refused.
 */
#include "tests/support/LockedFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or clears the folder's immutable flag; whether it took.
bool setImmutable(const std::string& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = false;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

LockedFolder::LockedFolder(const std::string& path) : path(path)
{
    immutable = setImmutable(path, true);
    if (!immutable)
        ::chmod(path.c_str(), 0555);
    const std::string probe = path + "probe";
    // O_EXCL makes the probe a new file. If it gets created, the folder still accepts writes, so
    // the probe is removed and cause stays empty.
    const int made = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (made >= 0) {
        ::close(made);
        std::remove(probe.c_str());
    } else {
        cause = std::strerror(immutable ? EPERM : EACCES);
    }
}

LockedFolder::~LockedFolder()
{
    // Mode 0755 is written back in both cases.
    if (immutable)
        setImmutable(path, false);
    ::chmod(path.c_str(), 0755);
}
