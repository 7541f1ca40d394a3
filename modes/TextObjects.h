#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "modes/TextDescriptor.h"

// The text-object file of the presentation: blocks naming a scene object, each with the
// timed texts laid on it.
//
//   Sign01 { "HELLO" 0 2 0  "WORLD 2" 5 1.5 0 }
//
// An entry is a quoted text, its start time, its roll duration and a third value. '#' starts
// a comment to the line's end.
class TextObjects : public Object {
public:
    // Reads "<name>.txt" from the misc folder. A missing file is reported as fatal and leaves
    // no blocks.
    void read(const String& name);
    // The same over text in memory.
    void readText(const char* bytes, int size);

    int getBlockCount() const { return blocks.getSize(); }
    TextDescriptor& getBlock(int i) const { return *blocks[i]; }

    Array<SmartPtr<TextDescriptor>> blocks;

private:
    void readAll(Parser& parser);
};
