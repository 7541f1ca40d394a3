#include "platform/win/DesktopSharedNote.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// The display's shared note as any client of the display may have written it: read without
// reading outside the text, and a note it takes writes back as the same text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::desktopplan::SharedNote note;
    if (!platform::desktopplan::readSharedNote(text, note))
        return 0;
    const std::string written = platform::desktopplan::sharedNoteText(note);
    platform::desktopplan::SharedNote again;
    if (!platform::desktopplan::readSharedNote(written, again) ||
        platform::desktopplan::sharedNoteText(again) != written)
        std::abort();
    return 0;
}
