#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "modes/TextDescriptorEntry.h"

class Parser;

// A block of the text-object file: the scene object the texts stand on, and its timed texts
// in file order. The presentation moves the current entry forward as their times come.
class TextDescriptor : public Object {
public:
    // The name, one token skipped (written "{"), then entries until a "}" follows one. The
    // first entry is always read. A block left open at the end of the text ends there.
    void read(Parser& parser, int& position);

    // Moves the current entry one step forward when the next one's start time has come.
    void advance(double sceneTime);

    int getEntryCount() const { return entries.getSize(); }
    TextDescriptorEntry& getEntry(int i) const { return *entries[i]; }

    String name;
    Array<SmartPtr<TextDescriptorEntry>> entries;
    int currentEntry = 0;
};
