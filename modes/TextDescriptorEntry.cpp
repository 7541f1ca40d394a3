#include "modes/TextDescriptorEntry.h"

#include "core/Debug.h"
#include "modes/PresentationFile.h"

void TextDescriptorEntry::read(PresentationFile& file, int& position, const String& about)
{
    const String next = file.peekToken(position);
    if (!PresentationFile::isQuoted(next)) {
        int end = position;
        file.getParser().nextToken(end);
        if (next.isEmpty())
            file.fail(file.lineAt(end), about + "the file ends where a text in quotation marks belongs");
        else if (next == "}")
            file.fail(file.lineAt(end), about + "the block holds no text; a text is written in quotation marks");
        else
            file.fail(file.lineAt(end), about + visibleText(next) + " stands where a text in quotation marks belongs");
        return;
    }
    bool closed = false;
    text = file.getParser().nextQuotedStringInLine(position, closed);
    line = file.lineAt(position);
    if (!closed) {
        file.fail(line, about + "\"" + visibleText(text) + " has no closing quotation mark on its line");
        return;
    }
    static const char* const names[] = {"start time", "roll duration", "third value"};
    float values[3];
    file.numbers(position, about, names, values, 3);
    startTime = values[0];
    rollDuration = values[1];
    thirdValue = values[2];
}
