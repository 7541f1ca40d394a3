#include "core/NumberText.h"

#include <cstdio>
#include <string>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isPlainNumber(const char* text, char exponentLetter)
{
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    bool digits = false;
    bool point = false;
    for (;; ++i) {
        if (isDigit(text[i]))
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return false;
    if (text[i] == 'e' || (exponentLetter != 'e' && text[i] == exponentLetter)) {
        ++i;
        if (text[i] == '+' || text[i] == '-')
            ++i;
        const std::size_t from = i;
        while (isDigit(text[i]))
            ++i;
        if (i == from)
            return false;
    }
    return text[i] == 0;
}

// "1,5": a decimal comma, which reads as the digits before it.
bool hasDecimalComma(const char* text)
{
    for (const char* c = text; *c; ++c)
        if (*c == ',' && c > text && isDigit(c[-1]) && isDigit(c[1]))
            return true;
    return false;
}

// A capital exponent letter is read as the small one, by the engine's own rule.
String withSmallExponent(const String& text)
{
    std::string small = text.getCString();
    for (char& c : small)
        if (c == 'E')
            c = 'e';
    return String(small.c_str());
}

} // namespace

NumberText::NumberText(const String& text, Exponent exponent)
    : taken(exponent == EITHER_CASE_E ? withSmallExponent(text).getFloat() : text.getFloat()),
      whole(isPlainNumber(text.getCString(), exponent == EITHER_CASE_E ? 'E' : 'e'))
{
}

String NumberText::notANumber(const String& written, bool quoted)
{
    if (quoted)
        return String("\"") + written + "\" is text, not a number";
    String text = written + " is not a number";
    if (hasDecimalComma(written.getCString()))
        text += " (a decimal point is written \".\")";
    return text;
}

String NumberText::shown(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return String(text);
}
