#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "modes/TextDescriptorEntry.h"

class PresentationFile;

// A block of the text-object file: the scene object the texts stand on, and its timed texts
// in file order. The presentation moves the current entry forward as their times come.
class TextDescriptor : public Object {
public:
    // The name, one token skipped (written "{"), then entries until a "}" follows one. The
    // first entry is always read. Slips, each named with its line: a "{" left out before the
    // first text is read as if it stood there; a "}" left out ends the block where the next
    // block ("name {") or the file begins; anything else where a text or "}" belongs is fatal.
    void read(PresentationFile& file, int& position);

    // Moves the current entry one step forward when the next one's start time has come.
    void advance(double sceneTime);

    int getEntryCount() const { return entries.getSize(); }
    TextDescriptorEntry& getEntry(int i) const { return *entries[i]; }

    String name;
    Array<SmartPtr<TextDescriptorEntry>> entries;
    int currentEntry = 0;
    // The line of the name, for the reports about the block.
    int line = 0;
};
