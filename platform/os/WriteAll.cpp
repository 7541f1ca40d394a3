/*
 * Loops write(2) until every byte is out, returning false on the first error other than EINTR.
 */
#include "platform/os/WriteAll.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

bool writeAll(int fd, const void* bytes, std::size_t length)
{
    const char* at = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t n = ::write(fd, at, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write of 10 of 100 bytes leaves 90 for the next pass.
        at += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace platform
