/*
 * Parses one text block of the text-object file from a shared parser position and moves the
 * block's current entry along the scene clock. read hands each entry to TextDescriptorEntry::read,
 * then looks one token ahead to decide whether the block goes on, ends, or has run into the next
 * block; it stops as soon as the file reports a failure.
 */
#include "modes/TextDescriptor.h"

#include "core/Debug.h"
#include "modes/PresentationFile.h"

namespace {

// A token the parser makes of one sign: it cannot name a scene object.
bool isSign(const String& token)
{
    return token.getLength() == 1 && String("{}[]()=,").find(token) >= 0;
}

} // namespace

void TextDescriptor::read(PresentationFile& file, int& position)
{
    Parser& parser = file.getParser();
    name = parser.nextToken(position);
    line = file.lineAt(position);
    if (isSign(name) || PresentationFile::isQuoted(name)) {
        file.fail(line, visibleText(name) + " stands where the name of a scene object belongs (a block is written: "
                                            "name { \"TEXT\" start roll third })");
        return;
    }
    const String about = visibleText(name) + ": ";
    // When the token after the name is a text, the position is put back so that text is read as
    // the first entry; any other token is skipped unread.
    const int beforeOpen = position;
    if (PresentationFile::isQuoted(parser.nextToken(position))) {
        file.warn(line, about + "no \"{\" after the name; read as if it stood there");
        position = beforeOpen;
    }
    for (;;) {
        SmartPtr<TextDescriptorEntry> entry = new TextDescriptorEntry();
        entry->read(file, position, about);
        if (file.failed())
            return;
        entries.add(entry);
        // Remembered so a look-ahead token that is not this block's "}" can be handed back to the
        // next read.
        const int beforeLook = position;
        const String next = parser.nextToken(position);
        if (next == "}")
            return;
        if (next.isEmpty() && file.atEnd(position)) {
            file.warn(line, about + "no \"}\" at the end of the file; the block ends there");
            return;
        }
        if (PresentationFile::isQuoted(next)) {
            position = beforeLook;
            continue;
        }
        // A token followed by "{" is taken as the next block's name: the position goes back before
        // it, so the caller reads that block next.
        int afterNext = position;
        if (parser.nextToken(afterNext) == "{") {
            file.warn(line, about + "no \"}\" before the block " + visibleText(next) + " on line " + file.lineAt(position) +
                                "; the block ends there");
            position = beforeLook;
            return;
        }
        file.fail(file.lineAt(position), about + visibleText(next) + " stands where a text in quotation marks or \"}\" belongs");
        return;
    }
}

void TextDescriptor::advance(double sceneTime)
{
    // At most one step per call: with start times 0, 2 and 5 and the scene at 6, the first call
    // moves to entry 1 and the next call to entry 2.
    if (currentEntry < getEntryCount() - 1 && double(entries[currentEntry + 1]->startTime) <= sceneTime)
        ++currentEntry;
}
