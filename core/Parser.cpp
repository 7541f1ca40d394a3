#include "core/Parser.h"

#include "core/wFile.h"

#include <cstring>
#include <string>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isSingle(char c)
{
    return c == '{' || c == '}' || c == '[' || c == ']' || c == '(' || c == ')' || c == '=' || c == ',';
}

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

bool Parser::skipSpaceAndComments(int& position) const
{
    if (position < 0)
        position = 0;
    for (;;) {
        while (position < fileSize && isBlank(text[position]))
            ++position;
        if (position >= fileSize)
            return false;
        if (text[position] != '#')
            return true;
        while (position < fileSize && text[position] != '\r' && text[position] != '\n')
            ++position;
        if (position < fileSize)
            ++position;
    }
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
    int length = 0;
    if (isSingle(text[position])) {
        token[length++] = text[position++];
    } else {
        while (position < fileSize && !isBlank(text[position]) && !isSingle(text[position])) {
            if (length < maxTokenLength)
                token[length++] = text[position];
            ++position;
        }
    }
    token[length] = 0;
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
