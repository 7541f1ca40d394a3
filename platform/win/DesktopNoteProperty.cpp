/*
 * Holds the X server grabbed for the life of a NoteGrab, and reads and writes the shared note as
 * an 8-bit string property on the default root window. The constructor grabs, so callers make
 * their read, their changes and their write within one scope, with no other client in between.
 * read keeps a note only where the whole property came back as a string, and write deletes the
 * property once no keeper is left.
 */
#include "platform/win/DesktopNoteProperty.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace platform {
namespace desktopnote {

NoteGrab::NoteGrab(Display* display)
    : m_display(display)
    , m_root(DefaultRootWindow(display))
{
    XGrabServer(m_display);
}

NoteGrab::~NoteGrab()
{
    // The sync sends the ungrab at once, so the server is not held until the caller's next
    // request.
    XUngrabServer(m_display);
    XSync(m_display, False);
}

bool NoteGrab::read(desktopplan::SharedNote& note) const
{
    // With False, the atom is made where it does not exist yet.
    const Atom property = XInternAtom(m_display, kNoteProperty, False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    // XGetWindowProperty counts its length in 32-bit units, hence kMostNoteBytes / 4 below.
    unsigned char* data = nullptr;
    // A refused request comes back as a status other than Success.
    const int status = XGetWindowProperty(m_display, m_root, property, 0, kMostNoteBytes / 4, False, XA_STRING, &type,
                                          &format, &items, &after, &data);
    bool read = false;
    // Bytes left after what was read: a longer property, whose first part may look whole.
    if (status == Success && data && type == XA_STRING && format == 8 && after == 0)
        read = desktopplan::readSharedNote(std::string(reinterpret_cast<const char*>(data), items), note);
    if (data)
        XFree(data);
    return read;
}

void NoteGrab::write(const desktopplan::SharedNote& note) const
{
    const Atom property = XInternAtom(m_display, kNoteProperty, False);
    // With no keeper left the property is deleted, so the note goes with its last keeper.
    if (note.keepers.empty()) {
        XDeleteProperty(m_display, m_root, property);
        return;
    }
    // PropModeReplace below puts the whole text in place of the old one.
    const std::string text = desktopplan::sharedNoteText(note);
    XChangeProperty(m_display, m_root, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

} // namespace desktopnote
} // namespace platform
