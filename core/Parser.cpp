#include "core/Parser.h"

#include "core/wFile.h"

#include <cstring>
#include <string>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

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
    if (size > 0x7FFFFFFFu)
        size = 0x7FFFFFFFu;
    text = new char[size > 0 ? size : 1];
    file.read(text, size);
    fileSize = static_cast<int>(size);
    file.close();
}

void Parser::setText(const char* bytes, int size)
{
    releaseText();
    if (size < 0)
        size = 0;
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
    if (position < size && std::strchr(singles, text[position]) && text[position] != 0) {
        buffer[length++] = text[position++];
    } else {
        while (position < size && !isBlank(text[position]) &&
               (text[position] == 0 || !std::strchr(singles, text[position]))) {
            if (length < maxTokenLength)
                buffer[length++] = text[position];
            ++position;
        }
    }
    buffer[length] = 0;
    return length;
}

bool Parser::skipSpaceAndComments(int& position) const
{
    return skipSpaceAndComments(text, fileSize, position);
}

int Parser::lineAt(int position) const
{
    // Readers ask in increasing order: count on from the last answer.
    if (position < countedTo) {
        countedTo = 0;
        countedLines = 1;
    }
    const int end = position < fileSize ? position : fileSize;
    for (; countedTo < end; ++countedTo) {
        const char c = text[countedTo];
        if (c == '\n' || (c == '\r' && (countedTo + 1 >= fileSize || text[countedTo + 1] != '\n')))
            ++countedLines;
    }
    return countedLines;
}

bool Parser::nextIsOnLaterLine(int position) const
{
    int next = position;
    if (!skipSpaceAndComments(next))
        return true;
    for (int i = position < 0 ? 0 : position; i < next; ++i) {
        if (text[i] == '\n' || text[i] == '\r')
            return true;
    }
    return false;
}

String Parser::nextToken(int& position)
{
    if (!skipSpaceAndComments(position))
        return String();
    scanToken(text, fileSize, position, kSingles, token);
    earlierToken = previousToken;
    previousToken = lastToken;
    lastToken = String(token);
    return lastToken;
}

String Parser::nextQuotedString(int& position)
{
    if (!skipSpaceAndComments(position))
        return String();
    if (text[position] != '"')
        return String("-empty-");
    int start = ++position;
    while (position < fileSize && text[position] != '"')
        ++position;
    String result(std::string(text + start, static_cast<std::size_t>(position - start)).c_str());
    if (position < fileSize)
        ++position;
    lastToken = result;
    return result;
}

String Parser::nextQuotedStringInLine(int& position, bool& closed)
{
    closed = false;
    if (!skipSpaceAndComments(position))
        return String();
    if (text[position] != '"')
        return String("-empty-");
    int start = ++position;
    while (position < fileSize && text[position] != '"' && text[position] != '\n' && text[position] != '\r')
        ++position;
    String result(std::string(text + start, static_cast<std::size_t>(position - start)).c_str());
    if (position < fileSize && text[position] == '"') {
        closed = true;
        ++position;
    }
    lastToken = result;
    return result;
}
