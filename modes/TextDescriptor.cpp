#include "modes/TextDescriptor.h"

#include "core/Parser.h"

void TextDescriptor::read(Parser& parser, int& position)
{
    name = parser.nextToken(position);
    parser.nextToken(position);
    for (;;) {
        SmartPtr<TextDescriptorEntry> entry = new TextDescriptorEntry();
        entry->read(parser, position);
        entries.add(entry);
        const int beforeLook = position;
        const String next = parser.nextToken(position);
        if (next == "}")
            return;
        // Without the closing bracket the text would run out and entries keep coming.
        if (next.isEmpty() && position >= parser.getFileSize())
            return;
        position = beforeLook;
    }
}

void TextDescriptor::advance(double sceneTime)
{
    if (currentEntry < getEntryCount() - 1 && double(entries[currentEntry + 1]->startTime) <= sceneTime)
        ++currentEntry;
}
