// The reader's text and tokens: the tokenizer, quoted strings, the typed value parsers and the
// field readers that append one typed value to the section being read.

#include "scene/vrml/VrmlImport.h"

#include "core/Compression.h"
#include "core/Debug.h"
#include "core/Parser.h"

#include <string>

namespace {

// Characters that are a token of their own ('=' is a word character here).
const char kSingles[] = "{}[](),";

static_assert(int(VrmlImport::MAX_TOKEN_LENGTH) == Parser::maxTokenLength, "the token buffer is the shared scanner's");

} // namespace

VrmlImport::VrmlImport(Renderer* renderer) : renderer(renderer)
{
    token[0] = 0;
}

VrmlImport::~VrmlImport()
{
    releaseText();
}

void VrmlImport::releaseText()
{
    delete[] text;
    text = nullptr;
    textSize = 0;
}

void VrmlImport::setText(const char* bytes, int size)
{
    releaseText();
    countedTo = 0;
    countedLines = 1;
    position = 0;
    failures = 0;
    warnings = 0;
    if (size < 0)
        size = 0;
    unsigned unpacked = MAX_DECOMPRESSED_FILE;
    bool tooLarge = false;
    if (isGzipStream(bytes, unsigned(size))) {
        if (!uncompressMemory(bytes, unsigned(size), compressionScratch(), unpacked, &tooLarge, true)) {
            // Its bytes are no VRML: read as text they would only give words nobody wrote.
            ++failures;
            fatalError(placed(tooLarge ? String("VrmlImport::setText - gzip-compressed scene unpacks past ") +
                                             int(MAX_DECOMPRESSED_FILE >> 20) + " MB, not read"
                                       : String("VrmlImport::setText - gzip-compressed scene damaged, not read"),
                              0));
            size = 0;
        } else {
            bytes = reinterpret_cast<const char*>(compressionScratch());
            size = int(unpacked);
        }
    }
    const int mark = Parser::byteOrderMarkLength(bytes, size);
    text = new char[std::size_t(size - mark) + 1];
    for (int i = mark; i < size; ++i)
        text[i - mark] = bytes[i];
    textSize = size - mark;
}

int VrmlImport::currentLine()
{
    if (position < countedTo) {
        countedTo = 0;
        countedLines = 1;
    }
    const std::int32_t end = position < textSize ? position : textSize;
    if (end > countedTo) {
        countedLines += Parser::lineEndsBetween(text, textSize, countedTo, end);
        countedTo = end;
    }
    return countedLines;
}

void VrmlImport::parseText(const char* bytes, int size)
{
    filePath = String();
    setText(bytes, size);
    parse();
    releaseText();
}

bool VrmlImport::skipBlanks()
{
    return Parser::skipSpaceAndComments(text, textSize, position);
}

void VrmlImport::pushToken(const String& newToken)
{
    tokenBeforePrevious = previousToken;
    previousToken = currentToken;
    currentToken = newToken;
}

String VrmlImport::readToken()
{
    if (!skipBlanks())
        return String();
    // Quotes and '#' inside a word are word characters.
    Parser::scanToken(text, textSize, position, kSingles, token);
    String result(token);
    pushToken(result);
    return result;
}

String VrmlImport::readQuotedString()
{
    if (!skipBlanks())
        return String();
    while (position < textSize && text[position] != '"')
        ++position;
    if (position < textSize)
        ++position;
    const int start = position;
    while (position < textSize && text[position] != '"')
        ++position;
    String result(std::string(text + start, std::size_t(position - start)).c_str());
    if (position < textSize)
        ++position;
    pushToken(result);
    return result;
}

float VrmlImport::readFloat()
{
    return readToken().getFloat();
}

std::int32_t VrmlImport::readInt()
{
    return readToken().getInt();
}

bool VrmlImport::readBool()
{
    return readToken().getBool();
}

Vector VrmlImport::readVector()
{
    const float x = readFloat();
    const float y = readFloat();
    const float z = readFloat();
    return Vector(x, y, z);
}

Vector VrmlImport::readVector2()
{
    const float x = readFloat();
    const float y = readFloat();
    return Vector(x, y, 0.0f);
}

Quaternion VrmlImport::readQuaternion()
{
    const float x = readFloat();
    const float y = readFloat();
    const float z = readFloat();
    const float w = readFloat();
    return Quaternion(x, y, z, w);
}

namespace {

// The entry a field reader appends, named and typed.
VrmlVar& fieldEntry(VrmlSection* section, const char* name, const char* typeName)
{
    VrmlVar& entry = section->append();
    entry.name = name;
    entry.typeName = typeName;
    return entry;
}

} // namespace

void VrmlImport::readVectorField(const char* name)
{
    if (!current || currentToken != name)
        return;
    const Vector value = readVector();
    fieldEntry(current, name, "Vector").setVector(value);
}

void VrmlImport::readVector2Field(const char* name)
{
    if (!current || currentToken != name)
        return;
    const Vector value = readVector2();
    fieldEntry(current, name, "Vector").setVector(value);
}

void VrmlImport::readQuaternionField(const char* name)
{
    if (!current || currentToken != name)
        return;
    const Quaternion value = readQuaternion();
    fieldEntry(current, name, "Quaternion").setQuaternion(value);
}

void VrmlImport::readFloatField(const char* name)
{
    if (!current || currentToken != name)
        return;
    const float value = readFloat();
    fieldEntry(current, name, "Float").setFloat(value);
}

void VrmlImport::readIntField(const char* name)
{
    if (!current || currentToken != name)
        return;
    const std::int32_t value = readInt();
    fieldEntry(current, name, "Int").setInt(value);
}

void VrmlImport::readBoolField(const char* name)
{
    if (!current || currentToken != name)
        return;
    const bool value = readBool();
    fieldEntry(current, name, "Bool").setBool(value);
}

void VrmlImport::readStringField(const char* name)
{
    if (!current || currentToken != name)
        return;
    const String value = readString();
    fieldEntry(current, name, "String").setString(value);
}
