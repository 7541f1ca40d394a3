// Sections: construction (text, numbers); assignment and appending; comparison; searching and
// editing; path parts (base name, extension, path); reading numbers and flags; the record.

#include "core/String.h"

#include "core/Debug.h"
#include "core/wFile.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

String::String()
{
    assign("", 0);
}

String::String(const char* text)
{
    if (text)
        assign(text, static_cast<int>(std::strlen(text)));
    else
        assign("", 0);
}

String::String(char c)
{
    assign(&c, 1);
}

String::String(const String& other)
{
    assign(other.data, other.length);
}

String::String(int value)
{
    assign("", 0);
    // Unsigned magnitude so the most negative value has one too.
    std::uint32_t a = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    if (a == 0) {
        *this += '0';
    } else {
        while (a != 0) {
            insert(String(static_cast<char>('0' + a % 10)), 1);
            a /= 10;
        }
    }
    if (value < 0)
        insert(String('-'), 1);
}

String::String(float value)
{
    assign("", 0);
    // The digit loops below need a finite value.
    if (std::isnan(value)) {
        *this = "nan";
        return;
    }
    if (std::isinf(value)) {
        *this = value < 0.0f ? "-inf" : "inf";
        return;
    }
    bool negative = value < 0.0f;
    float magnitude = std::fabs(value);
    float a = std::floor(magnitude);
    if (a < 1.0f) {
        *this += '0';
    } else {
        while (a >= 1.0f) {
            // fmod gives the integer part's last digit for any magnitude, also past 2^31.
            int digit = static_cast<int>(std::fmod(a, 10.0f));
            insert(String(static_cast<char>('0' + digit)), 1);
            a = a / 10.0f;
        }
    }
    *this += '.';
    float f = magnitude - std::floor(magnitude);
    for (int i = 0; i < 4; ++i) {
        f = f * 10.0f;
        *this += static_cast<char>('0' + static_cast<int>(f) % 10);
    }
    if (negative)
        insert(String('-'), 1);
}

String::~String()
{
    delete[] data;
}

void String::assign(const char* text, int n)
{
    // Copy before freeing: text may point into our own block.
    char* block = new char[n + 1];
    if (n > 0)
        std::memcpy(block, text, static_cast<std::size_t>(n));
    block[n] = 0;
    if (data != nullptr && data != block)
        delete[] data;
    data = block;
    length = n;
}

String& String::operator=(const String& other)
{
    if (this != &other)
        assign(other.data, other.length);
    return *this;
}

String& String::operator=(const char* text)
{
    String copy(text);
    assign(copy.data, copy.length);
    return *this;
}

String& String::operator=(char c)
{
    assign(&c, 1);
    return *this;
}

String& String::operator=(int value)
{
    return *this = String(value);
}

String& String::operator+=(const String& other)
{
    int n = length + other.length;
    char* block = new char[n + 1];
    std::memcpy(block, data, static_cast<std::size_t>(length));
    std::memcpy(block + length, other.data, static_cast<std::size_t>(other.length) + 1);
    delete[] data;
    data = block;
    length = n;
    return *this;
}

String& String::operator+=(char c)
{
    return *this += String(c);
}

void String::append(char c)
{
    *this += c;
}

String String::operator+(const String& other) const
{
    String result(*this);
    result += other;
    return result;
}

String String::operator+(const char* text) const
{
    return *this + String(text);
}

String String::operator+(char c) const
{
    return *this + String(c);
}

String String::operator+(int value) const
{
    return *this + String(value);
}

String String::operator+(float value) const
{
    return *this + String(value);
}

bool String::operator==(const String& other) const
{
    return length == other.length && std::memcmp(data, other.data, static_cast<std::size_t>(length)) == 0;
}

bool String::operator==(const char* text) const
{
    if (!text)
        return length == 0;
    // Up to and including the terminating zero, like the C text it is compared with.
    return std::strcmp(data, text) == 0;
}

bool String::operator<(const String& other) const
{
    int n = length < other.length ? length : other.length;
    int c = std::memcmp(data, other.data, static_cast<std::size_t>(n));
    return c < 0 || (c == 0 && length < other.length);
}

int String::find(const String& pattern) const
{
    if (pattern.length > length)
        return -1;
    for (int start = 0; start <= length - pattern.length; ++start) {
        if (std::memcmp(data + start, pattern.data, static_cast<std::size_t>(pattern.length)) == 0)
            return start;
    }
    return -1;
}

int String::find(const char* pattern) const
{
    return find(String(pattern));
}

void String::insert(const String& text, int position)
{
    if (position <= 0)
        return;
    int at = position - 1;
    if (at > length)
        at = length;
    String copy(text);
    int n = length + copy.length;
    char* block = new char[n + 1];
    std::memcpy(block, data, static_cast<std::size_t>(at));
    std::memcpy(block + at, copy.data, static_cast<std::size_t>(copy.length));
    std::memcpy(block + at + copy.length, data + at, static_cast<std::size_t>(length - at) + 1);
    delete[] data;
    data = block;
    length = n;
}

void String::erase(int position, int count)
{
    if (length == 0 || position < 0 || position >= length || count <= 0)
        return;
    if (count > length - position)
        count = length - position;
    int n = length - count;
    char* block = new char[n + 1];
    std::memcpy(block, data, static_cast<std::size_t>(position));
    std::memcpy(block + position, data + position + count, static_cast<std::size_t>(length - position - count) + 1);
    delete[] data;
    data = block;
    length = n;
}

void String::replace(const String& from, const String& to)
{
    int at = find(from);
    if (at < 0)
        return;
    String copy(to);
    erase(at, from.length);
    insert(copy, at + 1);
}

void String::replace(const char* from, const char* to)
{
    replace(String(from), String(to));
}

String String::toLower() const
{
    String result(*this);
    for (int i = 0; i < result.length; ++i) {
        if (result.data[i] >= 'A' && result.data[i] <= 'Z')
            result.data[i] = static_cast<char>(result.data[i] - 'A' + 'a');
    }
    return result;
}

namespace {
bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

int lastSeparator(const char* data, int length)
{
    for (int i = length - 1; i >= 0; --i) {
        if (isSeparator(data[i]))
            return i;
    }
    return -1;
}

// The extension's dot: the last one of the file name (a dot of a folder is none); -1 without.
int extensionDot(const char* data, int length)
{
    const int start = lastSeparator(data, length) + 1;
    for (int i = length - 1; i >= start; --i)
        if (data[i] == '.')
            return i;
    return -1;
}
} // namespace

String String::getBaseName() const
{
    const int start = lastSeparator(data, length) + 1;
    const int dot = extensionDot(data, length);
    String result;
    result.assign(data + start, (dot < 0 ? length : dot) - start);
    return result;
}

String String::getExtension() const
{
    const int dot = extensionDot(data, length);
    if (dot < 0)
        return *this;
    String result;
    result.assign(data + dot + 1, length - dot - 1);
    return result;
}

String String::getPath() const
{
    String result;
    result.assign(data, lastSeparator(data, length) + 1);
    return result;
}

int String::getInt() const
{
    int i = 0;
    bool negative = false;
    if (data[i] == '+' || data[i] == '-') {
        negative = data[i] == '-';
        ++i;
    }
    // Past the int range the nearest end of it: a wrapped value would pass for a small one
    // (an index 4294967297 read as 1).
    const std::int64_t limit = negative ? -std::int64_t(INT_MIN) : std::int64_t(INT_MAX);
    std::int64_t value = 0;
    for (; data[i] >= '0' && data[i] <= '9'; ++i)
        value = std::min(value * 10 + (data[i] - '0'), limit);
    return static_cast<int>(negative ? -value : value);
}

namespace {

// Exponents are counted up to here; beyond it every value is zero or out of range anyway.
constexpr int kExponentLimit = 100000000;

// The decimal digits of text (a '.' among them passed over) times ten to the power exponent,
// rounded once; infinite past the double range.
double decimalDigitsValue(const char* text, int length, std::int64_t exponent)
{
    std::string number;
    number.reserve(std::size_t(length) + 24);
    for (int k = 0; k < length; ++k)
        if (text[k] != '.')
            number += text[k];
    number += 'e';
    number += std::to_string(exponent);
    // Digits and an exponent only: no decimal point, so the locale plays no part.
    return std::strtod(number.c_str(), nullptr);
}

} // namespace

float String::getFloat() const
{
    int i = 0;
    bool negative = false;
    if (data[i] == '+' || data[i] == '-') {
        negative = data[i] == '-';
        ++i;
    }
    const int digitsFrom = i;
    int fractionDigits = 0;
    float value = 0.0f;
    for (; data[i] >= '0' && data[i] <= '9'; ++i)
        value = value * 10.0f + static_cast<float>(data[i] - '0');
    if (data[i] == '.') {
        ++i;
        float scale = 1.0f;
        for (; data[i] >= '0' && data[i] <= '9'; ++i, ++fractionDigits) {
            scale = scale / 10.0f;
            value = value + static_cast<float>(data[i] - '0') * scale;
        }
    }
    const int digitsTo = i;
    double result = value;
    std::int64_t exponent = 0;
    // Only a lower-case 'e' starts an exponent.
    if (data[i] == 'e') {
        ++i;
        bool negativeExponent = false;
        if (data[i] == '+' || data[i] == '-') {
            negativeExponent = data[i] == '-';
            ++i;
        }
        for (; data[i] >= '0' && data[i] <= '9'; ++i)
            exponent = std::min<std::int64_t>(exponent * 10 + (data[i] - '0'), kExponentLimit);
        if (negativeExponent)
            exponent = -exponent;
        // The power in double: exact up to 1e22, and the result rounded once. It stops at
        // infinity, which the check below takes over from.
        double power = 1.0;
        for (std::int64_t e = 0; e < exponent || e < -exponent; ++e) {
            power *= 10.0;
            if (std::isinf(power))
                break;
        }
        result = exponent < 0 ? result / power : result * power;
    }
    // A value past the float range on the way (long digit runs, large exponents, 0 times an
    // infinite power) is read again in one rounding; what lies beyond the float range becomes
    // its largest finite value, so that no reading is infinite or NaN.
    if (!std::isfinite(result) || result > double(FLT_MAX))
        result = std::min(decimalDigitsValue(data + digitsFrom, digitsTo - digitsFrom, exponent - fractionDigits),
                          double(FLT_MAX));
    const float magnitude = static_cast<float>(result);
    return negative ? -magnitude : magnitude;
}

bool String::getBool() const
{
    char c = data[0];
    if (c == '0' || c == 'F' || c == 'f')
        return false;
    if (c == '1' || c == 'T' || c == 't')
        return true;
    debugLine("String::getBool", "fq");
    return false;
}

// Record: 32-bit length, the characters and the terminating zero.
void String::serialize(wFile* file)
{
    std::int32_t n = length;
    file->write(&n, 4);
    file->write(data, static_cast<unsigned>(length) + 1);
}

// A length that is negative or larger than what the file has left marks the file damaged
// and leaves the empty string; the result is always terminated, whatever the stored byte.
void String::import(wFile* file)
{
    std::int32_t n = 0;
    file->read(&n, 4);
    if (n < 0 || static_cast<unsigned>(n) >= file->bytesLeft()) {
        file->markDamaged("String::import");
        assign("", 0);
        return;
    }
    char* block = new char[static_cast<std::size_t>(n) + 1];
    file->read(block, static_cast<unsigned>(n) + 1);
    block[n] = 0;
    delete[] data;
    data = block;
    length = n;
}
