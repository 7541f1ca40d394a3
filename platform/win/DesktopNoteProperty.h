#pragma once

#include "platform/win/DesktopSharedNote.h"

// Xlib's connection, named without its header: its macros stay out of every includer.
struct _XDisplay;

namespace platform {
namespace desktopnote {

// The root window's property that holds the display's shared note (DesktopSharedNote's text).
constexpr const char* kNoteProperty = "_DEMO_DESKTOP_NOTE";
// Far more than any note's text; a property past it is not one of ours.
constexpr long kMostNoteBytes = 1L << 20;

// One grab of the display's server, held while the object lives: the shared note is read and
// written inside it, and whatever the holder reads or sets on the display meanwhile (its set-up,
// the set-back) is in the same grab, so that no other client changes either in between. The
// grab is let go, and the server told so at once, as the object goes; the connection must
// outlive it.
class NoteGrab {
public:
    explicit NoteGrab(_XDisplay* display);
    ~NoteGrab();
    NoteGrab(const NoteGrab&) = delete;
    NoteGrab& operator=(const NoteGrab&) = delete;

    // The display's shared note. False, note left as it was, where the root window holds none,
    // or a property that is not a whole note of ours (any client of the display may write it):
    // one longer than kMostNoteBytes is refused whole, never taken in part.
    bool read(desktopplan::SharedNote& note) const;
    // Writes note as the display's shared note; a note with no keeper left goes from the display.
    void write(const desktopplan::SharedNote& note) const;

private:
    _XDisplay* m_display;
    unsigned long m_root; // Xlib's Window
};

} // namespace desktopnote
} // namespace platform
