#pragma once

namespace platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (a program started with
// `>&-`, or by a daemon that closed them): the system hands out the lowest free descriptor, so
// a file opened later (the log) would otherwise become stdout or stderr and take in every line
// written there. Call first thing in main, before any file is opened. Returns false when a
// closed one could not be opened (no /dev/null): it stays closed.
bool openClosedStandardDescriptors();

} // namespace platform
