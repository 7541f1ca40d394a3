/*
 * Keeps a text's bytes in one owned buffer and scans them on demand. loadFile or setText fills the
 * buffer and drops any UTF-8 byte-order mark. skipSpaceAndComments and scanToken then find each
 * token from a position the caller holds, and nextRun records the last three tokens. lineAt
 * answers from a running count it caches, and releaseText, which every load calls first, resets
 * that count.
 */
#include "core/Parser.h"

#include "core/NumberText.h"
#include "core/wFile.h"

#include "platform/os/Utf8Cut.h"

#include <cstring>
#include <string>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Each of these characters forms a one-character token for nextToken; nextWord passes an empty
// set, so only blanks end its runs.
const char kSingles[] = "{}[]()=,";

} // namespace

Parser::Parser()
{
    token[0] = 0;
}

Parser::~Parser()
{
    releaseText();
}

void Parser::releaseText()
{
    delete[] text;
    text = nullptr;
    fileSize = 0;
    countedTo = 0;
    countedLines = 1;
}

void Parser::loadFile(const String& name)
{
    releaseText();
    fileName = name;
    wFile file(name, false);
    if (!file.isOpen()) {
        file.size(); // the missing file's fatal report
        return;
    }
    unsigned size = file.size();
    // The size is clamped so it still fits fileSize, which is an int.
    if (size > 0x7FFFFFFFu)
        size = 0x7FFFFFFFu;
    // At least one byte is allocated, so text is never null, even for an empty file.
    text = new char[size > 0 ? size : 1];
    file.read(text, size);
    fileSize = static_cast<int>(size);
    file.close();
    // Passed over by moving the text: positions and lines count from what follows it.
    const int mark = byteOrderMarkLength(text, fileSize);
    if (mark > 0) {
        std::memmove(text, text + mark, static_cast<std::size_t>(fileSize - mark));
        fileSize -= mark;
    }
}

void Parser::setText(const char* bytes, int size)
{
    releaseText();
    if (size < 0)
        size = 0;
    // The mark is dropped by advancing bytes before the copy, so it never enters the buffer.
    const int mark = byteOrderMarkLength(bytes, size);
    bytes += mark;
    size -= mark;
    text = new char[size > 0 ? size : 1];
    if (size > 0)
        std::memcpy(text, bytes, static_cast<std::size_t>(size));
    fileSize = size;
}

bool Parser::skipSpaceAndComments(const char* text, int size, int& position)
{
    if (position < 0)
        position = 0;
    for (;;) {
        while (position < size && isBlank(text[position]))
            ++position;
        if (position >= size)
            return false;
        // A '#' where a token could start opens a comment. The loop then skips that line and its
        // break and looks again, so comments on consecutive lines are all passed over.
        if (text[position] != '#')
            return true;
        while (position < size && text[position] != '\r' && text[position] != '\n')
            ++position;
        if (position < size)
            ++position;
    }
}

int Parser::scanToken(const char* text, int size, int& position, const char* singles, char* buffer)
{
    int length = 0;
    // The check text[position] != 0 is needed because strchr matches the terminator of singles;
    // without it, a zero byte would become a one-character token.
    if (position < size && std::strchr(singles, text[position]) && text[position] != 0) {
        buffer[length++] = text[position++];
    } else {
        const int start = position;
        while (position < size && !isBlank(text[position]) &&
               (text[position] == 0 || !std::strchr(singles, text[position]))) {
            // Bytes past the limit are consumed but not copied, so position still ends after the
            // whole run.
            if (length < maxTokenLength)
                buffer[length++] = text[position];
            ++position;
        }
        // A token cut at the limit ends between letters: a name is shown with whole ones.
        if (position - start > length)
            length = int(platform::utf8CutBefore(text + start, std::size_t(position - start), std::size_t(length)));
    }
    buffer[length] = 0;
    return length;
}

int Parser::byteOrderMarkLength(const char* text, int size)
{
    return size >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
                   static_cast<unsigned char>(text[2]) == 0xBF
               ? 3
               : 0;
}

String Parser::encodingProblem(const char* text, int size)
{
    const auto byte = [text](int i) { return static_cast<unsigned char>(text[i]); };
    if (size >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF)))
        return "is in UTF-16";
    // Plain ASCII in UTF-16 has every other byte zero; other text has none.
    const int head = size < 256 ? size : 256;
    int zeros = 0;
    for (int i = 0; i < head; ++i)
        zeros += byte(i) == 0 ? 1 : 0;
    if (zeros == 0)
        return String();
    // If at least a third of the sampled bytes are zero, the text reads as UTF-16. For example,
    // "ab" in UTF-16LE is 61 00 62 00, which is half zeros; fewer zeros mean otherwise readable
    // text with stray zero bytes.
    return zeros * 3 >= head ? "is in UTF-16" : "holds zero bytes";
}

bool Parser::skipSpaceAndComments(int& position) const
{
    return skipSpaceAndComments(text, fileSize, position);
}

int Parser::lineAt(int position) const
{
    // Readers ask in increasing order: count on from the last answer.
    if (position < countedTo) {
        // A position before the cached one restarts the count from the start of the text.
        countedTo = 0;
        countedLines = 1;
    }
    // Positions past the end report the last line.
    const int end = position < fileSize ? position : fileSize;
    if (end > countedTo) {
        countedLines += lineEndsBetween(text, fileSize, countedTo, end);
        countedTo = end;
    }
    return countedLines;
}

int Parser::lineEndsBetween(const char* text, int size, int from, int to)
{
    int ends = 0;
    for (int i = from < 0 ? 0 : from; i < to && i < size; ++i) {
        const char c = text[i];
        // A '\r' counts only when no '\n' follows it, so "\r\n" is one line end; a '\r' as the
        // final byte still counts.
        if (c == '\n' || (c == '\r' && (i + 1 >= size || text[i + 1] != '\n')))
            ++ends;
    }
    return ends;
}

bool Parser::nextIsOnLaterLine(int position) const
{
    int next = position;
    // Reaching the end of the text counts as "later".
    if (!skipSpaceAndComments(next))
        return true;
    // Any break byte between position and the next token means a later line, including the break
    // that ends a skipped comment.
    for (int i = position < 0 ? 0 : position; i < next; ++i) {
        if (text[i] == '\n' || text[i] == '\r')
            return true;
    }
    return false;
}

String Parser::nextRun(int& position, const char* singles)
{
    if (!skipSpaceAndComments(position))
        return String();
    scanToken(text, fileSize, position, singles, token);
    // The token history shifts only here; quoted sets lastToken alone.
    earlierToken = previousToken;
    previousToken = lastToken;
    lastToken = String(token);
    return lastToken;
}

String Parser::nextToken(int& position)
{
    return nextRun(position, kSingles);
}

String Parser::nextNumberToken(int& position)
{
    const String written = nextToken(position);
    if (written.isEmpty() || !NumberText::isDigit(written[written.getLength() - 1]))
        return written;
    int after = position;
    // The comma must sit directly after the digits: after equals position + 1 only when no blank
    // or comment came before it.
    if (nextToken(after) != "," || after != position + 1)
        return written;
    int end = after;
    const String rest = nextToken(end);
    // The value end minus rest's length equals after only when rest began right after the comma.
    // For "2,5" at 0: written "2" leaves position 1, the comma ends at 2, and rest "5" ends at 3;
    // since 3 - 1 == 2, the result is "2,5" with position 3.
    if (rest.isEmpty() || !NumberText::isDigit(rest[0]) || end - rest.getLength() != after)
        return written;
    position = end;
    return written + "," + rest;
}

String Parser::nextWord(int& position)
{
    return nextRun(position, "");
}

String Parser::quoted(int& position, bool& closed, bool inLine)
{
    closed = false;
    if (!skipSpaceAndComments(position))
        return String();
    // Position stays on the non-quote character, so the caller can still read it as a token.
    if (text[position] != '"')
        return String("-empty-");
    int start = ++position;
    // Without a closing mark, the text runs to the file's end; in line mode it stops at the line
    // break, which is left unconsumed.
    while (position < fileSize && text[position] != '"' &&
           !(inLine && (text[position] == '\n' || text[position] == '\r')))
        ++position;
    String result(std::string(text + start, static_cast<std::size_t>(position - start)).c_str());
    // closed is set only when a quotation mark actually ended the text.
    if (position < fileSize && text[position] == '"') {
        closed = true;
        ++position;
    }
    lastToken = result;
    return result;
}

String Parser::nextQuotedString(int& position)
{
    bool closed = false;
    return quoted(position, closed, false);
}

String Parser::nextQuotedStringInLine(int& position, bool& closed)
{
    return quoted(position, closed, true);
}
