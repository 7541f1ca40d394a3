#include "modes/TextDescriptorEntry.h"

#include "core/Debug.h"
#include "core/Parser.h"
#include "modes/PresentationFile.h"

#include <string>

namespace {

bool isLineEnd(char c)
{
    return c == 0 || c == '\n' || c == '\r';
}

bool startsNumber(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// Whether what follows a quotation mark (end: just past it) can follow a text: a number, "}",
// a comment or the line's end, with or without blanks between.
bool endsText(const Parser& parser, int end)
{
    while (parser.charAt(end) == ' ' || parser.charAt(end) == '\t')
        ++end;
    const char c = parser.charAt(end);
    return isLineEnd(c) || c == '}' || c == '#' || startsNumber(c);
}

// A text that a quotation mark inside it ended early ("SAY "HI"" 0 2 0): its end, the
// quotation mark on the line that a number, "}" or the line's end follows; -1 when the mark
// that closed it stands so already, or none on the line does.
int endOfTextHoldingQuotes(const Parser& parser, int closedAt)
{
    if (endsText(parser, closedAt + 1))
        return -1;
    for (int i = closedAt + 1; !isLineEnd(parser.charAt(i)); ++i)
        if (parser.charAt(i) == '"' && endsText(parser, i + 1))
            return i;
    return -1;
}

} // namespace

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
    Parser& parser = file.getParser();
    bool closed = false;
    text = parser.nextQuotedStringInLine(position, closed);
    line = file.lineAt(position);
    if (!closed) {
        file.fail(line, about + "\"" + visibleText(text) + " has no closing quotation mark on its line");
        return;
    }
    const int end = endOfTextHoldingQuotes(parser, position - 1);
    if (end >= 0) {
        // The file has no way to write a quotation mark in a text: the ones inside are left out.
        const int start = position - 1 - text.getLength();
        std::string written;
        std::string kept;
        for (int i = start; i < end; ++i) {
            written += parser.charAt(i);
            if (parser.charAt(i) != '"')
                kept += parser.charAt(i);
        }
        text = kept.c_str();
        position = end + 1;
        file.warn(line, about + "\"" + visibleText(written.c_str()) +
                            "\": a text cannot hold a quotation mark (it ends the text); taken as \"" +
                            visibleText(text) + "\"");
    }
    static const char* const names[] = {"start time", "roll duration", "third value"};
    float values[3];
    file.numbers(position, about, names, values, 3);
    startTime = values[0];
    rollDuration = values[1];
    thirdValue = values[2];
}
