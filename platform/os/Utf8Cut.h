#pragma once

#include <cstddef>

namespace platform {

// Where a text of size bytes may be cut so that no UTF-8 letter is split, for a name or a line
// cut to fit (a file name's limit, a buffer, a line of a box). Text that is no UTF-8 there
// (Latin-1, stray bytes) is cut where asked. No allocation: safe in a signal handler.

// The cut at or before at (at most size): at itself, or back to the first byte of the letter
// that byte at continues.
std::size_t utf8CutBefore(const char* text, std::size_t size, std::size_t at);
// The cut at or after at (at most size): at itself, or past the letter that byte at continues.
std::size_t utf8CutAfter(const char* text, std::size_t size, std::size_t at);

} // namespace platform
