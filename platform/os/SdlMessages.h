#pragma once

namespace platform {

// The window and sound library's own lines (SDL_Log: its disk audio driver's notice among
// them) go the program's way, into the log as its debug output, instead of straight to stderr,
// where a reader that stopped reading would hold the thread that logs. Idempotent; before the
// library's first start.
void routeSdlMessagesToLog();

} // namespace platform
