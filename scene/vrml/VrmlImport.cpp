// The reader's text and tokens: the tokenizer, quoted strings, the typed value parsers and the
// field readers that append one typed value to the section being read.

#include "scene/vrml/VrmlImport.h"

#include "core/Compression.h"
#include "core/Debug.h"
#include "core/FileKind.h"
#include "core/NumberText.h"
#include "core/Parser.h"
#include "platform/os/StopSignals.h"

#include <cfloat>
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
    numberSlips = 0;
    valueField.clear();
    strayNumbers = 0;
    valueEndToken = -2;
    commaInValue = CommaBetweenDigits();
    commaInLastValue = CommaBetweenDigits();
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
    ++tokenCount;
    tokenBeforePrevious = previousToken;
    previousToken = currentToken;
    currentToken = newToken;
}

String VrmlImport::readToken()
{
    // May end the process: a stop while the program starts.
    platform::checkForStop();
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

String VrmlImport::readValueToken()
{
    // Commas are blanks between values in VRML 97 ("1, 2, 3").
    std::int32_t before = position;
    String written = readToken();
    while (written == ",") {
        // "0,5" with no blank: a decimal comma, as the report of a stray number says.
        const bool betweenDigits = commaBetweenDigits();
        const String left = previousToken;
        before = position;
        written = readToken();
        if (betweenDigits && commaInValue.left.isEmpty())
            commaInValue = CommaBetweenDigits{left, written};
    }
    // A value missing before the node's or the list's end: the bracket is left to close them
    // (read as a value it would take the rest of the file into the node). Inside a list a
    // "}" is read on as before: the list's loop ends only at its "]".
    if (written == "]" || (written == "}" && !readingList))
        position = before;
    return written;
}

float VrmlImport::readFloat()
{
    const String written = readValueToken();
    const NumberText number(written, NumberText::EITHER_CASE_E);
    // A number past a float's range is taken as the largest float, which draws and caches as
    // if the file meant it.
    const NumberText::Fit fit = number.fit(-double(FLT_MAX), double(FLT_MAX), false);
    if (fit != NumberText::Fit::Number)
        noteNotANumber("VrmlImport::readFloat", written, NumberText::slip(fit, written, -double(FLT_MAX), double(FLT_MAX)),
                       number.value());
    return number.value();
}

namespace {

// 0x followed by hexadecimal digits, as VRML 97 writes an integer too; value: its low 32 bits.
bool readHexadecimal(const char* text, std::int32_t& value)
{
    int i = text[0] == '+' || text[0] == '-' ? 1 : 0;
    if (text[i] != '0' || (text[i + 1] != 'x' && text[i + 1] != 'X') || text[i + 2] == 0)
        return false;
    std::uint32_t bits = 0;
    for (i += 2; text[i]; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return false;
        bits = bits << 4 | std::uint32_t(digit);
    }
    value = std::int32_t(text[0] == '-' ? 0u - bits : bits);
    return true;
}

// An optional sign and digits, nothing else.
bool isPlainInteger(const char* text)
{
    int i = text[0] == '+' || text[0] == '-' ? 1 : 0;
    const int from = i;
    while (text[i] >= '0' && text[i] <= '9')
        ++i;
    return i > from && text[i] == 0;
}

} // namespace

std::int32_t VrmlImport::readInt()
{
    const String written = readValueToken();
    std::int32_t value = 0;
    if (readHexadecimal(written.getCString(), value))
        return value;
    value = written.getInt();
    if (!isPlainInteger(written.getCString()))
        noteNotANumber("VrmlImport::readInt", written,
                       NumberText(written, NumberText::EITHER_CASE_E).isWhole()
                           ? written + " is not a whole number"
                           : NumberText::notANumber(written, false),
                       float(value));
    return value;
}

void VrmlImport::noteNotANumber(const char* where, const String& written, const String& what, float taken)
{
    // The end of the text: a node cut short, which is reported as such.
    if (written.isEmpty())
        return;
    const char first = written.getCString()[0];
    const bool closing = written.getLength() == 1 && (first == ']' || first == '}' || first == ')');
    const String message = String(valueField.empty() ? "value" : valueField.c_str()) + ": " +
                           (closing ? String("a number is missing before \"") + written + "\""
                                    : what) +
                           "; taken as " + NumberText::shown(taken);
    // The first such slip on stderr, unless the read failed already; those after it (a list
    // read past its end gives many) in the log. The file is not cached either way.
    if (numberSlips++ == 0 && failures == 0)
        warnAboutScene(where, message, text ? currentLine() : 0);
    else
        debugLine(where, placed(message, text ? currentLine() : 0));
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

bool VrmlImport::commaBetweenDigits() const
{
    return text && position >= 2 && position < textSize && NumberText::isDigit(text[position - 2]) &&
           NumberText::isDigit(text[position]);
}

void VrmlImport::endValue(const char* field, bool keepComma)
{
    valueEndToken = tokenCount;
    valueEndField = field;
    commaInLastValue = keepComma ? commaInValue : CommaBetweenDigits();
    commaInValue = CommaBetweenDigits();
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
    valueField = name;
    const Vector value = readVector();
    endValue(name, true);
    fieldEntry(current, name, "Vector").setVector(value);
}

void VrmlImport::readVector2Field(const char* name)
{
    if (!current || currentToken != name)
        return;
    valueField = name;
    const Vector value = readVector2();
    endValue(name, true);
    fieldEntry(current, name, "Vector").setVector(value);
}

void VrmlImport::readQuaternionField(const char* name)
{
    if (!current || currentToken != name)
        return;
    valueField = name;
    const Quaternion value = readQuaternion();
    endValue(name, true);
    fieldEntry(current, name, "Quaternion").setQuaternion(value);
}

void VrmlImport::readFloatField(const char* name)
{
    if (!current || currentToken != name)
        return;
    valueField = name;
    const float value = readFloat();
    endValue(name, true);
    fieldEntry(current, name, "Float").setFloat(value);
}

void VrmlImport::readIntField(const char* name)
{
    if (!current || currentToken != name)
        return;
    valueField = name;
    const std::int32_t value = readInt();
    endValue(name, true);
    fieldEntry(current, name, "Int").setInt(value);
}

void VrmlImport::readBoolField(const char* name)
{
    if (!current || currentToken != name)
        return;
    const bool value = readBool();
    endValue(name, true);
    fieldEntry(current, name, "Bool").setBool(value);
}

void VrmlImport::readStringField(const char* name)
{
    if (!current || currentToken != name)
        return;
    const String value = readString();
    endValue(name, true);
    fieldEntry(current, name, "String").setString(value);
}
