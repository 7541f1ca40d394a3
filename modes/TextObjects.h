#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "modes/TextDescriptor.h"

#include <functional>

// The text-object file of the presentation: blocks naming a scene object, each with the
// timed texts laid on it.
//
//   Sign01 { "HELLO" 0 2 0  "WORLD 2" 5 1.5 0 }
//
// An entry is a quoted text, its start time, its roll duration and a third value. '#' starts
// a comment to the line's end. Every slip is named with the file's name and its line (see
// PresentationFile); after a fatal one the blocks before it are kept.
class TextObjects : public Object {
public:
    // Reads "<name>.txt" from the misc folder. A missing file is reported as fatal and leaves
    // no blocks. A name given to more than one block is named once, with the blocks' lines:
    // the presentation lays the last one's texts on the object, the others' nowhere.
    void read(const String& name);
    // The same over text in memory, named so in the reports.
    void readText(const char* bytes, int size, const String& fileName = "texte.txt");

    int getBlockCount() const { return blocks.getSize(); }
    TextDescriptor& getBlock(int i) const { return *blocks[i]; }

    // What the file asks of the scene and the font, said once the two are loaded, one
    // warning a slip: a block whose name is no object of the scene (objectNames, in the
    // scene sceneName) shows its texts nowhere (the nearest name is offered); letters that
    // drawable refuses are left blank, named for each text.
    void checkObjects(const Array<String>& objectNames, const String& sceneName) const;
    void checkLetters(const std::function<bool(char)>& drawable) const;

    Array<SmartPtr<TextDescriptor>> blocks;
    // The file's name in the reports.
    String fileName = "texte.txt";

private:
    // The reading's end: the names given twice.
    void checkNames() const;
};
