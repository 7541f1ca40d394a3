#include "platform/os/StandardDescriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool openClosedStandardDescriptors()
{
    bool all = true;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor, so fd itself: those below it are open by now (or none
        // opens at all). Not close-on-exec: it stays a standard descriptor for a program
        // started later.
        if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
            all = false;
    }
    return all;
}

} // namespace platform
