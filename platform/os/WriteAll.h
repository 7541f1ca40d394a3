#pragma once

#include <cstddef>

namespace platform {

// Writes all of bytes to fd: a short write is continued, an interrupted one retried. False
// when a write fails. Only write(2) is called, so a signal handler may use it.
bool writeAll(int fd, const void* bytes, std::size_t length);

} // namespace platform
